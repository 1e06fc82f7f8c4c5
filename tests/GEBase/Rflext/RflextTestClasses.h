// Reflected classes for the binding, property and serializer tests, bound
// with RttiBind and registered at load time in RflextBindTest.cpp (names
// start with "Rflext"). The spread resource stand-in is registered at run
// time under "SpreadResource" (registerSpread).
#pragma once
#include <map>
#include <string>
#include <vector>

#include "GEBase/Math/tVector.h"
#include "GEBase/RflxBind.h"

namespace rflext_test {

enum Color { Red, Green, Blue };

} // namespace rflext_test

RFLX_ENUM_REGISTRAR(RflextColor, "RflextColor", {"RflextRed", rflext_test::Red}, {"RflextGreen", rflext_test::Green},
                    {"RflextBlue", rflext_test::Blue});
RFLX_ENUM_TYPE(rflext_test::Color, ENUM_RflextColor);

namespace rflext_test {

// A page: polymorphic, so its RflxObject part lies behind the virtual table.
class Page : public rflx::RttiBind<Page, rflx::RflxObject> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(Page)
    static const rflx::PropDef* _getPropDefs(unsigned* count);
    virtual ~Page() {}

    std::string text;
    int number = 0;
};

class PageB : public rflx::RttiBind<PageB, Page> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(PageB)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    float extra = 0;
};

// Declares nothing of its own: no factory, no properties.
class Bare : public rflx::RttiBind<Bare, rflx::RflxObject> {
public:
    RFLX_CLASS_HANDLE()
};

// Shaped like the book engine's spread resource.
class Spread : public rflx::RttiBind<Spread, rflx::RflxObject> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(Spread)
    static const rflx::PropDef* _getPropDefs(unsigned* count);
    Spread() = default;
    Spread(const Spread&) = delete;
    Spread& operator=(const Spread&) = delete;
    ~Spread() {
        for (Page* page : pageList)
            delete page;
    }

    unsigned int version = 0;
    int lastModifyTime = 0;
    std::string resourcePath;
    std::string XuiPath;
    std::string XuiSkinPath;
    std::string spreadName;
    int spreadIndex = 0;
    std::vector<Page*> pageList;
};

// Registers Spread as "SpreadResource" once (after rflx::initialize()).
void registerSpread();

// One member of every kind the serializer writes.
class Misc : public rflx::RttiBind<Misc, rflx::RflxObject> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(Misc)
    static const rflx::PropDef* _getPropDefs(unsigned* count);
    Misc() = default;
    Misc(const Misc&) = delete;
    Misc& operator=(const Misc&) = delete;
    ~Misc();

    bool flag = false;
    unsigned char byte = 0;
    unsigned int big = 0;
    long long wide = 0;
    unsigned long long uwide = 0;
    double ratio = 0;
    float scale = 0;
    std::string name;
    Color color = Red;
    tMath::tVector<float, 2> where;
    std::vector<int> numbers;
    std::vector<std::string> words;
    std::vector<unsigned int> counts;
    rflx::FArray<unsigned char, 4> bytes = {};
    Page* page = nullptr;
    Page* none = nullptr;
    std::vector<Page*> pages;
    std::map<std::string, Page*> named;
};

// A node that can point at itself or at its parent.
class Node : public rflx::RttiBind<Node, rflx::RflxObject> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(Node)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    int id = 0;
    Node* next = nullptr;   // not owned
    Node* other = nullptr;  // not owned
};

} // namespace rflext_test
