// The query language run against small trees.
#include "DtTestSupport.h"
#include "data_tree/dt_cpp_helper.h"
#include "data_tree/dt_query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dttest::format;

struct Reported {
    unsigned code;
    std::string message;
};
std::vector<Reported> gReports;

// A null message is stored as an empty string, because building a std::string from null is
// undefined.
void record(dt_enum_compatible_t code, const char* message, const char*, size_t, size_t)
{
    gReports.push_back({code, message ? message : ""});
}

// A tree loaded from text, and a command compiled from text.
class QueryTest : public ::testing::Test {
protected:
    void SetUp() override { gReports.clear(); }
    void TearDown() override
    {
        // Runs whether or not the test loaded a tree; these values came from queries and belong to
        // the fixture alone.
        for (dt_value_d* v : owned)
            dt_destroy_value(DT_NO_TREE, v);
        // Tests that never call load leave tree null and skip this.
        if (tree) {
            dt_unload_datatree(tree);
            dt_destroy_datatree(tree);
        }
    }
    // Call it once per test: a second call would overwrite tree, and TearDown would release only
    // the later one. The root it returns belongs to the tree, so callers must not destroy it.
    dt_value_d* load(const char* text)
    {
        dt_create_datatree(&tree, record);
        // EXPECT and not ASSERT, as ASSERT returns without a value and this function must return
        // one; text names the failing input.
        EXPECT_EQ(dt_load_datatree_string(tree, text), 0) << text;
        return dt_root_value(tree);
    }
    // Runs a command; a new result is destroyed at the end of the test.
    dt_query_status_t run(dt_value_d* input, const char* command, dt_value_d** result = nullptr)
    {
        dt_command_d* cmd = nullptr;
        dt_create_command(&cmd);
        // The command goes in as an argument of "%s", so percent signs in it are not read as
        // format directives. The parse result is dropped on purpose of the table tests: a command
        // that compiles only in part is still run, and its status comes from dt_query.
        dt_parse_command(cmd, record, "%s", command);
        dt_value_d* out = nullptr;
        dt_query_status_t st = dt_query(input, cmd, &out);
        dt_destroy_command(cmd);
        // Only a new value is kept for TearDown. A DTQ_REFERENCE result points into the input,
        // which releases it with the tree, so keeping it here would release it twice.
        if (st == DTQ_NEW_VALUE)
            owned.push_back(out);
        if (result)
            *result = out;
        return st;
    }
    // The compact text of an expected value written in the text form.
    std::string expected(const char* jexon)
    {
        // Parsing the expected text and writing it with format() puts both sides of a comparison
        // in the same spelling, so "[10, 20]" with its space can stand for a compact result.
        dt_value_d* v = nullptr;
        dt_create_value(DT_NO_TREE, &v, record, "%s", jexon);
        std::string out = format(v);
        dt_destroy_value(DT_NO_TREE, v);
        return out;
    }
    dt_datatree_d* tree = nullptr;
    std::vector<dt_value_d*> owned;
};

const char* const kLines = R"({
  "lines": [
    {"radii": [10, 20], "segments": 3, "control_points_x": [5, 6]},
    {"radii": [30], "segments": 4, "control_points_x": [7]}
  ]
})";

TEST_F(QueryTest, ConstructorsCopyAndLaterSelectsReferToTheCopies)
{
    // The two lines become two rows: the first holds RAD [10, 20] and SEG 3, the second RAD [30]
    // and SEG 4.
    dt_value_d* root = load(kLines);
    dt::Command build("from .lines select RAD =  .radii ,SEG = .segments");
    dt::Value rows = build.query(root);
    ASSERT_FALSE(rows.isNull());
    EXPECT_EQ(rows.toString(DT_TRUE), format(rows.getValue()));
    size_t count = 0;
    dt_array_elem_count(DT_NO_TREE, &rows.getValue()->data.arr, &count);
    // ASSERT, because element 0 is fetched next and must exist.
    ASSERT_EQ(count, 2u);

    dt_value_d* first = nullptr;
    dt_array_elem_at(DT_NO_TREE, &rows.getValue()->data.arr, 0, &first);
    // The row is searched by the name the constructor gave, RAD, and no longer by radii.
    dt::Command pickRad("select .RAD");
    dt_value_d* raw = nullptr;
    // This form of query hands back a bare pointer into rows, so raw is not destroyed here and may
    // be used only while rows is alive.
    EXPECT_EQ(pickRad.query(first, raw), DTQ_REFERENCE);
    EXPECT_EQ(format(raw), expected("[10, 20]"));

    // Results are copies: they outlive the tree they came from.
    dt::Command pickPoint("select .control_points_x<0>");
    dt_value_d* line = nullptr;
    dt_value_d* lines = nullptr;
    // The temporary key lives until the end of this full expression, which is long enough for the
    // lookup.
    dt_find_object_member_by_key(DT_NO_TREE, root->data.obj, dt::Value(DT_NO_TREE, "lines"), &lines, nullptr);
    dt_array_elem_at(DT_NO_TREE, &lines->data.arr, 1, &line);
    dt::Value point = pickPoint.query(line);
    // Unloading comes before the checks so that point and rows are read when the tree no longer
    // holds its content. root, lines and line must not be used after this, and TearDown will
    // unload the same tree once more.
    dt_unload_datatree(tree);
    EXPECT_EQ(point.toString(DT_TRUE), "7");
    EXPECT_EQ(rows.toString(DT_TRUE), expected("[{\"RAD\": [10, 20], \"SEG\": 3}, {\"RAD\": [30], \"SEG\": 4}]"));
}

TEST_F(QueryTest, CasesOfTheLanguage)
{
    // The elements of "a" differ so that each filter picks its own subset: x is 5, 1, 3 and
    // absent, v is an integer, a boolean, null and a fraction, and only two elements have props.
    // The y values b, a, B, c name the elements in the results.
    dt_value_d* root = load(R"({
      "items": [1, 2, 3, 4],
      "three": ["a", "b", "c"],
      "a": [
        {"x": 5, "y": "b", "v": 3, "props": {"color": 1}},
        {"x": 1, "y": "a", "v": true},
        {"x": 3, "y": "B", "v": null, "props": {"size": 2}},
        {"y": "c", "v": 1.5}
      ],
      "obj": {"k": 1},
      "empty": []
    })");
    struct Case {
        const char* command;
        dt_query_status_t status;
        const char* result; // compact text of the result, "" to skip
    };
    // With x being 5, 1, 3 and absent, "gt 2" keeps the first and third elements, hence b and B.
    // Ordering is by character code, so B (66) comes before a (97). In the nested "from from" case
    // the same two elements pass, and each props has one member, giving [1,1]. When a constructor
    // names K twice, the first value stays. A computed length is a new value, while a plain path
    // gives a reference.
    const Case cases[] = {
        {"select .three<5>", DTQ_NOTHING, ""},
        {"select .three<0x1>", DTQ_REFERENCE, "\"b\""},
        {"select .three< 2 >", DTQ_REFERENCE, "\"c\""},
        {"select .items._len_", DTQ_NEW_VALUE, "4"},
        {"select .obj._this_.k", DTQ_REFERENCE, "1"},
        {"select .missing", DTQ_NOTHING, ""},
        {"select .obj.k<0>", DTQ_CONTAINER_EXPECTED, ""},
        {"select .obj.k.deeper", DTQ_NOTHING, ""},
        {"from .a where .x gt 2 select .y", DTQ_NEW_VALUE, "[\"b\",\"B\"]"},
        // A lone operand is true even where its path reaches nothing.
        {"from .a where .x select .y", DTQ_NEW_VALUE, "[\"b\",\"a\",\"B\",\"c\"]"},
        {"from .a where .v is integer_t select .y", DTQ_NEW_VALUE, "[\"b\"]"},
        {"from .a where .v IS NULL_T select .y", DTQ_NEW_VALUE, "[\"B\"]"},
        {"from .a where .v is number_t select .y", DTQ_NEW_VALUE, "[\"b\",\"c\"]"},
        {"from .a where .props has color select .y", DTQ_NEW_VALUE, "[\"b\"]"},
        {"from .a where .x gt 1 or .zz select .y", DTQ_NEW_VALUE, "[]"},
        {"from .a where .x gt 1 and .x lt 5 select .y", DTQ_NEW_VALUE, "[\"B\"]"},
        {"from .a where (.x eq 1 or .x eq 3) select .y", DTQ_NEW_VALUE, "[\"a\",\"B\"]"},
        {"from .a select Y = .y orderby .Y", DTQ_NEW_VALUE, "[{\"Y\":\"B\"},{\"Y\":\"a\"},{\"Y\":\"b\"},{\"Y\":\"c\"}]"},
        {"from .a select .y orderby", DTQ_NEW_VALUE, "[\"B\",\"a\",\"b\",\"c\"]"},
        {"FROM .a WHERE .x GT 4 SELECT .y", DTQ_NEW_VALUE, "[\"b\"]"},
        {"from .a select .x select .y", DTQ_NEW_VALUE, "[\"b\",\"a\",\"B\",\"c\"]"},
        {"from .obj select .k", DTQ_ARRAY_EXPECTED, ""},
        {"from .empty select .k", DTQ_NEW_VALUE, "[]"},
        {"from from .a where .x gt 2 select .props select ._len_", DTQ_NEW_VALUE, "[1,1]"},
        {"select K = .obj.k, K = .items", DTQ_NEW_VALUE, "{\"K\":1}"},
    };
    // The cases share one root, so each relies on the queries before it having left the tree
    // unchanged.
    for (const Case& c : cases) {
        dt_value_d* result = nullptr;
        EXPECT_EQ(run(root, c.command, &result), c.status) << c.command;
        // Only these two statuses come with a value to format; for the others result may be null.
        if (*c.result && (c.status == DTQ_REFERENCE || c.status == DTQ_NEW_VALUE)) {
            EXPECT_EQ(format(result), expected(c.result)) << c.command;
        }
    }
}

TEST_F(QueryTest, CompilingStopsAtTheFirstWordThatIsNoVerb)
{
    struct Case {
        const char* text;
        int consumed;
    };
    // The expected number is how many characters were compiled, including the blank after the last
    // good word: "insert " is 7 and "select .a " is 10. "From" counts as no verb, so nothing is
    // consumed, although the all-capital FROM is accepted in the language cases. "create update"
    // is two verbs and is consumed whole.
    const Case cases[] = {
        {"insert .a", 7},
        {"From .a", 0},
        {"select .a nonsense", 10},
        {"create update", 13},
    };
    for (const Case& c : cases) {
        dt_command_d* cmd = nullptr;
        dt_create_command(&cmd);
        EXPECT_EQ(dt_parse_command(cmd, record, "%s", c.text), c.consumed) << c.text;
        dt_destroy_command(cmd);
    }
}

TEST_F(QueryTest, CompileErrorsAreReportedAndRunsEndWithoutFailing)
{
    dt_value_d* root = load(R"({"a": [{"x": 1}], "b": [1, 2]})");
    dt_command_d* cmd = nullptr;
    dt_create_command(&cmd);
    // The closing bracket is missing, so the index step is lost and the command acts as "select
    // .b", which reaches the whole array [1, 2].
    dt_parse_command(cmd, record, "select .b<1");
    // ASSERT, because gReports[0] is read below.
    ASSERT_EQ(gReports.size(), 1u);
    EXPECT_EQ(gReports[0].code, unsigned(DTQ_RANGLE_EXPECTED));
    EXPECT_EQ(gReports[0].message, "Right angle bracket expected");
    // The broken step is dropped; the steps before it stay.
    dt_value_d* b = nullptr;
    // The result is a reference into the tree, so it needs no destroying.
    EXPECT_EQ(dt_query(root, cmd, &b), DTQ_REFERENCE);
    EXPECT_EQ(dt_value_type(b), DT_ARRAY);
    dt_destroy_command(cmd);

    struct Case {
        const char* command;
        dt_query_status_t status;
    };
    // These are the statuses of the run, not of the compile. Most faulty conditions still end in
    // DTQ_NEW_VALUE, since the from loop builds its array whatever became of the where; only the
    // status is compared, not the elements.
    const Case cases[] = {
        {"select A .x", DTQ_CTOR_EXPECTED}, // no "="
        {"select <1", DTQ_PATH_EXPECTED},   // the first step is broken
        {"from .a where select .x", DTQ_NEW_VALUE}, // an empty where lets every element through
        {"from .a where (.x eq 1 select .x", DTQ_NEW_VALUE},
        {"from .a where .x eq eq 1 select .x", DTQ_NEW_VALUE},
        {"from .a where .x is nothing_t select .x", DTQ_NEW_VALUE},
        {"from .a where .x eq = select .x", DTQ_NEW_VALUE},
        {"from .a", DTQ_NEW_VALUE},
        {"where", DTQ_EXPR_EXPECTED},
        {"orderby .x", DTQ_OK},
    };
    for (const Case& c : cases) {
        gReports.clear();
        dt_query_status_t st = run(root, c.command);
        EXPECT_EQ(st, c.status) << c.command;
    }
}

TEST_F(QueryTest, StatusTextsAndVersion)
{
    EXPECT_EQ(dt_qver(), 0x90002u);
    EXPECT_STREQ(dt_query_status_message(DTQ_OK), "No error");
    EXPECT_STREQ(dt_query_status_message(DTQ_EXPR_EXPECTED), "Expression expected");
    // A status outside the table has no message (it was read past the table).
    for (int status : {-1, int(DTQ_STATUS_COUNT), 1000}) {
        // The complaint goes to standard output, so the call has to sit between starting the
        // capture and reading it. The statuses tried are one below the table, the first one past
        // its end, and one far beyond.
        testing::internal::CaptureStdout();
        EXPECT_EQ(nullptr, dt_query_status_message(static_cast<dt_query_status_t>(status))) << status;
        EXPECT_NE(testing::internal::GetCapturedStdout().find("dt_query_status_message: invalid status " +
                                                               std::to_string(status)),
                  std::string::npos)
            << status;
    }
}

} // namespace
