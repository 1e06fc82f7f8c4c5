// The configuration file: a tree of named sections with typed properties,
// read from "<base>.xml" or, failing that, "<base>.par", and looked up by
// dotted keys ("Root.StartBook", or "ShowFPS" within the current path).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ConfigDefine {

enum ConfigDataType {
    CDT_Bool = 1, CDT_Char, CDT_UChar, CDT_Short, CDT_UShort, CDT_Int, CDT_UInt, CDT_Long, CDT_ULong,
    CDT_Float, CDT_Vector2, CDT_Vector3, CDT_Vector4, CDT_Matrix2X2, CDT_Matrix3X3, CDT_Matrix4X4,
    CDT_String,
};

// One property. Types above CDT_Float own a separately allocated payload.
struct ConfigDataNode {
    uint32_t type = 0;
    std::string name;
    union Payload {
        bool b;
        int8_t c;
        uint8_t uc;
        int16_t s;
        uint16_t us;
        int32_t i;
        uint32_t ui;
        float f;
        float* floats;
        char* text;
    } payload;

    ConfigDataNode() { payload.floats = nullptr; }
    ~ConfigDataNode();
    ConfigDataNode(const ConfigDataNode&) = delete;
    ConfigDataNode& operator=(const ConfigDataNode&) = delete;

    // Number of floats held by a vector or matrix property, else 0.
    int floatCount() const;
};

template <int N> struct tVector { float v[N]; };
template <int R, int C> struct tMatrix { float m[R][C]; };

} // namespace ConfigDefine

struct ConfigTreeNode {
    std::string name;
    std::vector<ConfigDefine::ConfigDataNode*> properties;
    ConfigTreeNode* parent = nullptr;
    ConfigTreeNode* firstChild = nullptr;
    ConfigTreeNode* nextSibling = nullptr;
    int childCount = 0;

    ConfigTreeNode() = default;
    ConfigTreeNode(const ConfigTreeNode&) = delete;
    ConfigTreeNode& operator=(const ConfigTreeNode&) = delete;
};

class ConfigFile {
public:
    ConfigFile();
    ~ConfigFile();
    ConfigFile(const ConfigFile&) = delete;
    ConfigFile& operator=(const ConfigFile&) = delete;

    bool load(const char* fileName);
    void unload();
    void release();
    bool remove(ConfigTreeNode* section);
    void deleteItem(ConfigTreeNode* section);
    ConfigTreeNode* getTheLastChildItem(ConfigTreeNode* section);

    void setCurrentPath(const char* currentPath);
    std::string getCurrentPath() const { return mCurrentPath; }

    ConfigDefine::ConfigDataNode* findPropertyNodeFrom(const char* key, ConfigTreeNode** section = nullptr);
    ConfigDefine::ConfigDataNode* findPropertyNodeFrom(std::vector<int>* indexPath);
    int getChildCount(const char* key);

    bool getProperty_Bool(const char* key, bool& value);
    bool getProperty_Char(const char* key, char& value);
    bool getProperty_UChar(const char* key, unsigned char& value);
    bool getProperty_Short(const char* key, short& value);
    bool getProperty_UShort(const char* key, unsigned short& value);
    bool getProperty_Int(const char* key, int& value);
    bool getProperty_UInt(const char* key, unsigned int& value);
    bool getProperty_Long(const char* key, long& value);
    bool getProperty_ULong(const char* key, unsigned long& value);
    bool getProperty_Real(const char* key, float& value);

    bool getProperty_Vec2(const char* key, ConfigDefine::tVector<2>& value);
    bool getProperty_Vec3(const char* key, ConfigDefine::tVector<3>& value);
    bool getProperty_Vec4(const char* key, ConfigDefine::tVector<4>& value);
    bool getProperty_Matrix2X2(const char* key, ConfigDefine::tMatrix<2, 2>& value);
    bool getProperty_Matrix3X3(const char* key, ConfigDefine::tMatrix<3, 3>& value);
    bool getProperty_Matrix4X4(const char* key, ConfigDefine::tMatrix<4, 4>& value);

    // Copies at most size - 1 characters and always terminates.
    bool getProperty_String(const char* key, char* out, size_t size);
    bool getProperty_String(const char* key, std::string& out);

    // The payload: the allocated one for vectors, matrices and strings, the
    // inline one otherwise; null when not found.
    void* getProperty(const char* key);

    ConfigTreeNode* firstSection() const { return mFirst; }
    // Why the last load found no usable file (a missing file, or the parser's
    // words with line and column); empty after a good load.
    const std::string& getLoadError() const { return mLoadError; }

private:
    ConfigDefine::ConfigDataNode* findInSection(ConfigTreeNode* top, const std::vector<std::string_view>& parts,
                                                int depth);
    bool getFloats(const char* key, float* out, int count);
    void appendTopLevel(ConfigTreeNode* section);

    ConfigTreeNode* mFirst = nullptr;
    char mCurrentPath[256];
    std::string mLoadError;
};

extern ConfigFile gConfigFile;
