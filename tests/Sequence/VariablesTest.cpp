// Graph variables and the typed value operator nodes pass around: every
// conversion between the kinds and the comparisons.
#include "Sequence/Variables/SeqVar_Bool.h"
#include "Sequence/Variables/SeqVar_Float.h"
#include "Sequence/Variables/SeqVar_Int.h"
#include "Sequence/Variables/SeqVar_String.h"
#include "Sequence/Variables/VariableData.h"

#include "SequenceTestNodes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>

using namespace seqtest;

namespace {

// These tests pin how values turn into one another on two levels: graph variables with their typed
// getters and setters, and VariableData, the typed value passed between them. Variable tests write
// by one route and compare the result as text; readings() joins the four getters into one string,
// so a single comparison covers them. The rules depend on the route as well as the kinds, which is
// why the setter table names the call in its rows. One test loads a graph to follow data from the
// file through Reset(). The VariableData tests need no fixture.
class Variables : public GraphTest {};

// Every reading of one variable, as "bool int float text".
std::string readings(const SequenceVariable& v)
{
    // The locals are preset and the checks are not fatal, so a getter that fails still leaves a
    // defined string to compare.
    bool b = false;
    int i = 0;
    double f = 0.0;
    std::string s;
    EXPECT_TRUE(v.GetBool_Impl(&b));
    EXPECT_TRUE(v.GetInt_Impl(&i));
    EXPECT_TRUE(v.GetFloat_Impl(&f));
    EXPECT_TRUE(v.GetString_Impl(&s));
    char number[64];
    // %g keeps six significant digits and drops trailing zeros, so 99999999999 shows as 1e+11 and
    // -2.75 stays -2.75.
    snprintf(number, sizeof number, "%g", f);
    // The text comes last because it may be empty or begin with a blank: " true" gives two blanks
    // after the second 0.
    return std::string(b ? "true" : "false") + " " + std::to_string(i) + " " + number + " " + s;
}

TEST_F(Variables, TextReadsAsTruthValueIntegerAndNumber)
{
    struct Case {
        const char* text;
        const char* read;
    };
    // Numbers are read from the front of the text, past leading blanks and up to the first
    // character that does not fit: " -7x" is -7. A truth word gets no such leniency, so " true" is
    // neither a word nor a number and reads false. The integer reading stops at the 32-bit limit
    // while the floating one keeps the full size, as the last row shows.
    const Case cases[] = {
        // Truth words count in any case, but as numbers only when exact.
        {"TRUE", "true 0 0 TRUE"},
        {"true", "true 1 1 true"},
        {"False", "false 0 0 False"},
        {"false", "false 0 0 false"},
        {"1.5", "true 1 1.5 1.5"},
        {" true", "false 0 0  true"},
        {" -7x", "true -7 -7  -7x"},
        {"abc", "false 0 0 abc"},
        {"", "false 0 0 "},
        {"99999999999", "true 2147483647 1e+11 99999999999"},
    };
    for (const Case& c : cases) {
        SeqVar_String v;
        v.SetString_Impl(c.text);
        EXPECT_EQ(readings(v), c.read) << '"' << c.text << '"';
    }
}

TEST_F(Variables, EachKindReadsAsTheOthers)
{
    SeqVar_Bool b;
    b.SetBool_Impl(true);
    EXPECT_EQ(readings(b), "true 1 1 true");
    SeqVar_Int i;
    i.SetInt_Impl(-3);
    EXPECT_EQ(readings(i), "true -3 -3 -3");
    SeqVar_Float f;
    f.SetFloat_Impl(-2.75);
    // The integer reading cuts toward zero, -2 and not -3. The text has six fixed decimals, unlike
    // the %g form next to it.
    EXPECT_EQ(readings(f), "true -2 -2.75 -2.750000");
    f.SetFloat_Impl(0.0);
    EXPECT_EQ(readings(f), "false 0 0 0.000000");

    const SequenceVariable* all[] = {&b, &i, &f};
    // The type numbers are pinned as plain integers, so renumbering the kinds fails here; the text
    // variable below is 4.
    int types[] = {1, 2, 3};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(all[k]->GetType_Impl(), types[k]);
    EXPECT_EQ(SeqVar_String().GetType_Impl(), 4);

    // A getter without a place to write still succeeds.
    EXPECT_TRUE(b.GetBool_Impl(nullptr));
    EXPECT_TRUE(i.GetString_Impl(nullptr));

    // Each stores its own kind into a value.
    VariableData value;
    // The same value object is filled three times, so a getter has to replace the kind as well as
    // the content left by the one before. An integer has no kind of its own here and is stored as
    // the number -3.0.
    EXPECT_TRUE(i.GetValue_Impl(value));
    EXPECT_EQ(value.GetType(), VariableData::EDT_Number);
    EXPECT_EQ(value.GetNumber(), -3.0);
    EXPECT_TRUE(b.GetValue_Impl(value));
    EXPECT_EQ(value.GetType(), VariableData::EDT_Bool);
    SeqVar_String s;
    s.SetString_Impl("x");
    EXPECT_TRUE(s.GetValue_Impl(value));
    EXPECT_EQ(value.GetString(), "x");
}

// The typed setters and SetValue_Impl convert texts by different rules.
TEST_F(Variables, SettersAgainstSetValue)
{
    struct Case {
        const char* what;
        // The setter is a std::function because some of the lambdas capture their text; the makers
        // capture nothing and fit a plain function pointer.
        std::function<bool(SequenceVariable&)> set;
        SequenceVariable* (*make)();
        const char* read;
    };
    auto makeBool = []() -> SequenceVariable* { return new SeqVar_Bool; };
    auto makeInt = []() -> SequenceVariable* { return new SeqVar_Int; };
    auto makeString = []() -> SequenceVariable* { return new SeqVar_String; };
    auto text = [](const char* t) { return [t](SequenceVariable& v) { return v.SetValue_Impl(VariableData(t)); }; };
    auto setString = [](const char* t) { return [t](SequenceVariable& v) { return v.SetString_Impl(t); }; };
    // SetString_Impl on a bool accepts the truth word in any case and nothing else, so "1" gives
    // false. SetValue_Impl reads the text as a number instead: "true" counts as 0 and gives false,
    // "2" gives true. For an int, SetString_Impl stops at the first non-digit, so "1e3" is 1,
    // while SetValue_Impl reads the whole number first and then cuts it to 1000. A text variable
    // takes the short form "2.5" from a value but six decimals from SetFloat_Impl.
    const Case cases[] = {
        {"bool from the text True", setString("True"), makeBool, "true"},
        {"bool from the text 1", setString("1"), makeBool, "false"},
        {"bool from a blank and true", setString(" true"), makeBool, "false"},
        {"bool from the value text true", text("true"), makeBool, "false"},
        {"bool from the value text 2", text("2"), makeBool, "true"},
        {"bool from NaN", [](SequenceVariable& v) { return v.SetFloat_Impl(NAN); }, makeBool, "true"},
        {"text from the value true", [](SequenceVariable& v) { return v.SetValue_Impl(VariableData(true)); },
         makeString, "1"},
        {"text from SetBool", [](SequenceVariable& v) { return v.SetBool_Impl(true); }, makeString, "true"},
        {"text from the value 2.5", [](SequenceVariable& v) { return v.SetValue_Impl(VariableData(2.5)); },
         makeString, "2.5"},
        {"text from SetFloat", [](SequenceVariable& v) { return v.SetFloat_Impl(2.5); }, makeString, "2.500000"},
        {"text from a large SetFloat", [](SequenceVariable& v) { return v.SetFloat_Impl(1e20); }, makeString,
         "100000000000000000000.000000"},
        {"int from the value text 3.9", text("3.9"), makeInt, "3"},
        {"int from the value text -3.9", text("-3.9"), makeInt, "-3"},
        {"int from the text 3.9", setString("3.9"), makeInt, "3"},
        {"int from the text 1e3", setString("1e3"), makeInt, "1"},
        {"int from the value text 1e3", text("1e3"), makeInt, "1000"},
        {"int from the value true", [](SequenceVariable& v) { return v.SetValue_Impl(VariableData(true)); },
         makeInt, "1"},
        // Past the 32-bit range and NaN are defined: the range's ends and 0.
        {"int from NaN", [](SequenceVariable& v) { return v.SetFloat_Impl(NAN); }, makeInt, "0"},
        {"int from the value NaN", [](SequenceVariable& v) { return v.SetValue_Impl(VariableData(double(NAN))); },
         makeInt, "0"},
        {"int from 1e12", [](SequenceVariable& v) { return v.SetFloat_Impl(1e12); }, makeInt, "2147483647"},
        {"int from -1e12", [](SequenceVariable& v) { return v.SetFloat_Impl(-1e12); }, makeInt, "-2147483648"},
        {"int from the text 99999999999", setString("99999999999"), makeInt, "2147483647"},
    };
    for (const Case& c : cases) {
        SequenceVariable* v = c.make();
        EXPECT_TRUE(c.set(*v)) << c.what;
        std::string text;
        v->GetString_Impl(&text);
        EXPECT_EQ(text, c.read) << c.what;
        // The checks above are not fatal, so this line is reached for failing rows too. Reflected
        // objects are given back through rflx, not with delete.
        rflx::destroyObject(v);
    }

    SeqVar_Float f;
    f.SetFloat_Impl(NAN);
    // Starting at 7 shows that the getter really writes 0 for NaN and does not just leave the
    // target alone.
    int i = 7;
    f.GetInt_Impl(&i);
    EXPECT_EQ(i, 0);
    f.SetFloat_Impl(-1e300);
    f.GetInt_Impl(&i);
    EXPECT_EQ(i, INT_MIN);
}

TEST_F(Variables, AnEmptyValueSetsNothing)
{
    SeqVar_Bool b;
    SeqVar_Int i;
    SeqVar_Float f;
    SeqVar_String s;
    SequenceVariable* all[] = {&b, &i, &f, &s};
    for (SequenceVariable* v : all) {
        // A nonzero start makes a wrongly cleared variable visible; from 0, a number that was
        // reset would look the same as one left alone.
        v->SetInt_Impl(1);
        const std::string before = readings(*v);
        EXPECT_FALSE(v->SetValue_Impl(VariableData())) << before;
        EXPECT_EQ(readings(*v), before);
    }
}

TEST_F(Variables, ResetRestoresDataFromTheGraphFile)
{
    // Data is the property the graph file carries; the value a running graph reads and writes is
    // kept apart from it in mValue.
    auto variable = [](const char* type, const char* id, const char* name, const char* data) {
        return std::string("<Node Type=\"") + type + "\" ID=\"" + id + "\"><Properties><Property Name=\"Name\" Value=\"" +
               name + "\"/><Property Name=\"Data\" Value=\"" + data + "\"/></Properties></Node>";
    };
    load("<Event>" + node("SequenceEvent", "0", "E",
                          "<VariableStubs><StubData Index=\"0\"><Link Node=\"1\"/></StubData>"
                          "<StubData Index=\"1\"><Link Node=\"2\"/></StubData>"
                          "<StubData Index=\"2\"><Link Node=\"3\"/></StubData>"
                          "<StubData Index=\"3\"><Link Node=\"4\"/></StubData></VariableStubs>") +
         variable("SeqVar_Int", "1", "I", "12") + variable("SeqVar_Bool", "2", "B", "true") +
         variable("SeqVar_Float", "3", "F", "0.5") + variable("SeqVar_String", "4", "S", "hi") + "</Event>");
    // This pointer is used again after both resets, so Reset() has to keep the node objects and
    // change only their values.
    SeqVar_Int* i = get<SeqVar_Int>("I");
    ASSERT_NE(i, nullptr);
    // The current value starts at the default until the graph is reset.
    EXPECT_EQ(i->mValue, 0);
    graph.Reset();
    EXPECT_EQ(readings(*i), "true 12 12 12");
    EXPECT_EQ(readings(*get<SeqVar_Bool>("B")), "true 1 1 true");
    // 0.5 is true although its integer reading is 0: the truth value comes from the number itself,
    // not from the cut one.
    EXPECT_EQ(readings(*get<SeqVar_Float>("F")), "true 0 0.5 0.500000");
    EXPECT_EQ(readings(*get<SeqVar_String>("S")), "false 0 0 hi");
    // A setter changes only mValue, here from 12 to 5. Data stays 12, and that is what lets the
    // second reset bring 12 back.
    i->SetInt_Impl(5);
    EXPECT_EQ(i->Data, 12);
    graph.Reset();
    EXPECT_EQ(i->mValue, 12);
}

TEST(VariableDataTest, CastsAndTheirTexts)
{
    struct Case {
        VariableData value;
        VariableData::EDataType to;
        VariableData::EDataType type;
        std::string text;   // of the result, by its own kind
    };
    // The result is shown through the getter of its own kind, so no further conversion can hide a
    // wrong one. Numbers get six decimals from std::to_string: 1.0 shows as 1.000000.
    auto show = [](const VariableData& v) {
        switch (v.GetType()) {
        case VariableData::EDT_Bool: return std::string(v.GetBool() ? "true" : "false");
        case VariableData::EDT_Number: return std::to_string(v.GetNumber());
        case VariableData::EDT_String: return "'" + v.GetString() + "'";
        default: return std::string("empty");
        }
    };
    // A number becomes text as a C++ stream prints it by default: 3.0 is '3' and 2.5e8 is
    // '2.5e+08'. A text becomes a truth value through its leading integer, so "2abc" is true but
    // "0.9" is false. An empty value stays empty when cast to a truth value or number. A cast to
    // EDT_None or to an unknown kind such as 9 keeps the value's own kind, and a null character
    // pointer counts as an empty text.
    const Case cases[] = {
        {VariableData(3.0), VariableData::EDT_String, VariableData::EDT_String, "'3'"},
        {VariableData(2.5), VariableData::EDT_String, VariableData::EDT_String, "'2.5'"},
        {VariableData(0.1), VariableData::EDT_String, VariableData::EDT_String, "'0.1'"},
        {VariableData(2.5e8), VariableData::EDT_String, VariableData::EDT_String, "'2.5e+08'"},
        {VariableData(0.00001), VariableData::EDT_String, VariableData::EDT_String, "'1e-05'"},
        {VariableData(true), VariableData::EDT_String, VariableData::EDT_String, "'1'"},
        {VariableData(false), VariableData::EDT_Number, VariableData::EDT_Number, "0.000000"},
        {VariableData(double(NAN)), VariableData::EDT_Bool, VariableData::EDT_Bool, "true"},
        {VariableData(0.0), VariableData::EDT_Bool, VariableData::EDT_Bool, "false"},
        {VariableData("2abc"), VariableData::EDT_Bool, VariableData::EDT_Bool, "true"},
        {VariableData("0.9"), VariableData::EDT_Bool, VariableData::EDT_Bool, "false"},
        {VariableData("x"), VariableData::EDT_Number, VariableData::EDT_Number, "0.000000"},
        {VariableData(), VariableData::EDT_Bool, VariableData::EDT_None, "empty"},
        {VariableData(), VariableData::EDT_Number, VariableData::EDT_None, "empty"},
        {VariableData("s"), VariableData::EDT_None, VariableData::EDT_String, "'s'"},
        {VariableData(1.0), static_cast<VariableData::EDataType>(9), VariableData::EDT_Number, "1.000000"},
        {VariableData(static_cast<const char*>(nullptr)), VariableData::EDT_String, VariableData::EDT_String, "''"},
    };
    // One capture spans the whole table, so none of these casts may print, not even "x" to a
    // number or an empty value to a truth value.
    testing::internal::CaptureStdout();
    for (const Case& c : cases) {
        VariableData cast = c.value.CastTo(c.to);
        EXPECT_EQ(cast.GetType(), c.type) << c.text;
        EXPECT_EQ(show(cast), c.text);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // Only an empty value fails to become a text.
    testing::internal::CaptureStdout();
    VariableData empty;
    VariableData text = empty.CastTo(VariableData::EDT_String);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "VariableData::CastTo( string ) Failed!\n");
    EXPECT_EQ(text.GetType(), VariableData::EDT_String);
    EXPECT_EQ(text.GetString(), "");

    // True does not mean that the requested kind was reached: the empty value is still EDT_None
    // afterwards, so a caller that needs a number has to look at GetType().
    EXPECT_TRUE(empty.ConvertTo(VariableData::EDT_Number));
    EXPECT_EQ(empty.GetType(), VariableData::EDT_None);
    VariableData number(2.5);
    // ConvertTo() changes the object itself, whereas CastTo() works on a const value and returns
    // the result.
    EXPECT_TRUE(number.ConvertTo(VariableData::EDT_String));
    EXPECT_EQ(number.GetString(), "2.5");

    std::string word = "kept";
    EXPECT_TRUE(tLexicalCast(true, word));
    EXPECT_EQ(word, "1");
}

TEST(VariableDataTest, Comparisons)
{
    // Once either side is a text, the other is turned into text too: 9.0 becomes "9", and '1'
    // sorts before '9', so ten is less than nine.
    const VariableData ten("10"), nine(9.0), one("1"), yes(true), number1(1.0), nan(double(NAN));
    // Texts compare as texts: "10" before "9".
    EXPECT_TRUE(ten < nine);
    EXPECT_FALSE(nine < ten);
    EXPECT_TRUE(nine > ten);
    EXPECT_TRUE(yes == number1);
    // A truth value turns into the text "1", not "true", which makes it equal to the text "1" in
    // either order.
    EXPECT_TRUE(one == yes);
    EXPECT_TRUE(yes == one);
    EXPECT_TRUE(VariableData("abc") <= VariableData("abd"));
    EXPECT_TRUE(VariableData(2.0) >= VariableData(false));
    // With a NaN only != holds.
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(nan != nine);
    // This rules out writing one operator as the negation of another: >= as "not less" would be
    // true for a NaN.
    EXPECT_FALSE(nan < nine || nan <= nine || nan > nine || nan >= nine);
}

TEST(VariableDataTest, TextsAreOwnedCopies)
{
    std::string source = "first";
    VariableData a(source);
    // Changing the source after construction shows that the value took its own copy; b must
    // likewise keep "first" when a is set anew.
    source[0] = 'F';
    VariableData b(a);
    a.SetString("second");
    EXPECT_EQ(b.GetString(), "first");
    const VariableData& itself = b;
    // This is a self-assignment through a reference. An operator that released its old text before
    // copying would lose "first" here.
    b = itself;
    EXPECT_EQ(b.GetString(), "first");
    const std::string own = b.GetString();
    b.SetString(own);
    EXPECT_EQ(b.GetString(), "first");
    // Assigning a number over a text has to change the kind along with the content.
    b = VariableData(4.0);
    EXPECT_EQ(b.GetType(), VariableData::EDT_Number);
    a.Clear();
    EXPECT_EQ(a.GetType(), VariableData::EDT_None);
}

} // namespace
