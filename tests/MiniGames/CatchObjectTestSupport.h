// What the catch-game tests share: a parameter file written from dotted keys
// ("CatchObject.Game.Goal") into the configuration format, one section per
// part of the key.
#pragma once
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace catchtest {

struct Param {
    std::string key;   // dotted, at least two parts
    std::string type;  // "int", "float", "string", "bool" or "vector2"
    std::string value; // for "vector2": "x,y"
};

inline std::string PropertyXml(const std::string& name, const Param& p)
{
    if (p.type != "vector2")
        return "<property name=\"" + name + "\" type=\"" + p.type + "\" value=\"" + p.value + "\"/>";
    const size_t comma = p.value.find(',');
    return "<property name=\"" + name + "\" type=\"vector2\" v0=\"" + p.value.substr(0, comma) + "\" v1=\"" +
           p.value.substr(comma + 1) + "\"/>";
}

struct Section {
    std::vector<std::string> properties;
    std::map<std::string, Section> children;
    std::vector<std::string> order;

    Section& Child(const std::string& name)
    {
        if (!children.count(name))
            order.push_back(name);
        return children[name];
    }

    std::string Xml(const std::string& name) const
    {
        std::string out = "<node name=\"" + name + "\" nodeType=\"childNode\">";
        if (!properties.empty()) {
            out += "<properties nodeType=\"nodeProperty\">";
            for (const std::string& p : properties)
                out += p;
            out += "</properties>";
        }
        for (const std::string& child : order)
            out += children.at(child).Xml(child);
        return out + "</node>\n";
    }
};

// The configuration text holding the parameters.
inline std::string ConfigXml(const std::vector<Param>& params)
{
    Section root;
    for (const Param& p : params) {
        Section* section = &root;
        size_t start = 0;
        size_t dot = 0;
        while ((dot = p.key.find('.', start)) != std::string::npos) {
            section = &section->Child(p.key.substr(start, dot - start));
            start = dot + 1;
        }
        section->properties.push_back(PropertyXml(p.key.substr(start), p));
    }
    std::string out = "<?xml version=\"1.0\"?>\n<config>\n";
    for (const std::string& top : root.order)
        out += root.children.at(top).Xml(top);
    return out + "</config>\n";
}

inline void WriteConfig(const std::string& path, const std::vector<Param>& params)
{
    std::ofstream(path) << ConfigXml(params);
}

}  // namespace catchtest
