/*
 * Exercises FastDelegate1, which holds a free function or an object with a member function and
 * calls it with one argument. The bound objects keep running totals or text, so a call that
 * reached the wrong object would show in the result. Emptiness, copying and comparison are checked
 * as well.
 */
#include "GEBase/FastDelegate.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fastdelegate::FastDelegate1;

struct Counter {
    long add(unsigned n)
    {
        total += n;
        return total;
    }
    // Mixes state and argument into one number: a total of 8 and an n of 2 give 802.
    long peek(unsigned n) const { return total * 100 + n; }
    long total = 0;
};

// A base at a non-zero offset: the call must reach the right sub-object.
struct Named {
    virtual ~Named() {}
    std::string name = "named";
};
struct Shape : Named {
    virtual long sides(unsigned extra) { return 3 + extra; }
};
struct Square : Shape {
    long sides(unsigned extra) override { return 4 + extra; }
};

long twice(unsigned n) { return 2 * n; }

TEST(FastDelegate1, EmptyIsTellableFromBound)
{
    FastDelegate1<unsigned, long> d;
    EXPECT_TRUE(d.empty());
    EXPECT_FALSE(d);
    d.bind(&twice);
    EXPECT_FALSE(d.empty());
    EXPECT_EQ(14, d(7));
    d.clear();
    EXPECT_TRUE(d.empty());
    // A null object leaves the delegate empty; the cast supplies the class that a bare nullptr
    // lacks.
    d.bind(static_cast<Counter*>(nullptr), &Counter::add);
    EXPECT_TRUE(d.empty());
    d.bind(static_cast<long (*)(unsigned)>(nullptr));
    EXPECT_TRUE(d.empty());
}

TEST(FastDelegate1, CallsMemberAndConstMemberFunctions)
{
    Counter a, b;
    FastDelegate1<unsigned, long> toA(&a, &Counter::add), toB = fastdelegate::MakeDelegate(&b, &Counter::add);
    EXPECT_EQ(5, toA(5));
    EXPECT_EQ(8, toA(3));
    EXPECT_EQ(1, toB(1));
    EXPECT_EQ(8, a.total);

    const Counter& view = a;
    FastDelegate1<unsigned, long> peek(&view, &Counter::peek);
    EXPECT_EQ(802, peek(2));

    Square square;
    Shape* shape = &square;
    // A call fixed to Shape's own version would give 3 + 1 = 4; the override gives 5.
    FastDelegate1<unsigned, long> sides(shape, &Shape::sides);
    EXPECT_EQ(5, sides(1));   // virtual dispatch reaches the square
}

TEST(FastDelegate1, CopiesCompareEqualAndVoidResults)
{
    Counter a, b;
    FastDelegate1<unsigned, long> d1(&a, &Counter::add), d2 = d1, d3(&b, &Counter::add), free(&twice);
    EXPECT_TRUE(d1 == d2);
    // The same function on different objects does not compare equal.
    EXPECT_TRUE(d1 != d3);
    EXPECT_TRUE(d1 != free);
    // The extra parentheses keep the commas between template arguments from splitting the macro's
    // arguments.
    EXPECT_TRUE((FastDelegate1<unsigned, long>() == FastDelegate1<unsigned, long>()));
    // The copy refers to the same counter, so calling d2 changes a.
    d2(4);
    EXPECT_EQ(4, a.total);

    struct Sink {
        void take(const std::string& s) { seen += s; }
        std::string seen;
    } sink;
    FastDelegate1<const std::string&> say(&sink, &Sink::take);
    say("a");
    say("b");
    EXPECT_EQ("ab", sink.seen);
}

} // namespace
