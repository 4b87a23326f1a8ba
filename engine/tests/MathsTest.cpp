// The engine's maths against a reference with eleven more bits (x87 long double, glibc), over
// dense sweeps of the ranges the engine uses, of the whole domain and of the edges, and the same
// results bit for bit in every build (one fingerprint of every result, checked everywhere).
#include "engine/Maths.h"
#include "engine/GainCurves.h"
#if MK_WIDE_LANES_CHECK
#include "engine/tests/WideLanesCheck.h"
#endif

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// Besides serving as argument and expected result, infinity is the error ulpError gives when the
// reference is NaN and the result is not, or when only one of the two overflows. No finite limit
// lets that pass.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMin = std::numeric_limits<double>::denorm_min();
constexpr double kMax = std::numeric_limits<double>::max();

// A reproducible stream of doubles built from integer arithmetic only (the same in every build).
class CSweep {
public:
    // The + 1 turns seed 0 into state 1; from a state of zero the shifts below would give zero for
    // ever.
    explicit CSweep(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) { }
    uint64_t next()
    {
        // The shifts and their order fix the whole stream, so changing one moves every random
        // argument and with them the fingerprint that EveryBuildComputesTheSameBits expects.
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    // The top 53 bits times 2^-53 give an exact fraction in [0, 1), which is then scaled to the
    // range.
    double uniform(double lo, double hi) { return lo + (hi - lo) * (static_cast<double>(next() >> 11) * 0x1p-53); }
    // Any magnitude from 2^minExponent to 2^maxExponent with a random mantissa, both signs if asked.
    double anyMagnitude(int minExponent, int maxExponent, bool bothSigns)
    {
        // One draw serves twice: the top 11 bits choose the exponent and the low 52 become the
        // fraction, so the two share no bits.
        const uint64_t r = next();
        const int span = maxExponent - minExponent + 1;
        const int e = minExponent + static_cast<int>((r >> 53) % static_cast<uint64_t>(span));
        // Below 2^-1022 there are no normal doubles, so those exponents all take the field 0: a
        // subnormal with a random fraction, whatever e was. For e = 0 the field is 1023 and the
        // value lies in [1, 2).
        const uint64_t biased = static_cast<uint64_t>(e < -1022 ? 0 : e + 1023);
        uint64_t bits = (biased << 52) | (r & 0xFFFFFFFFFFFFFull);
        // The sign takes a second draw, and only when asked for, so the flag also changes which
        // numbers later calls see.
        if (bothSigns && (next() & 1))
            bits |= 1ull << 63;
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

private:
    uint64_t state;
};

// Distance of got from the exact value, in units of the last place a double has at that size. The
// exact value stays in long double so that fractions of an ulp can be seen.
double ulpError(double got, long double exact)
{
    if (std::isnan(exact))
        return std::isnan(got) ? 0.0 : kInf;
    const long double a = std::fabs(exact);
    // The limit is kMax plus half its ulp, halfway to 2^1024. Past it the nearest double is an
    // infinity, so an infinity of the right sign counts as no error and anything else as an
    // infinite one.
    if (a > static_cast<long double>(kMax) * (1.0L + 0x1p-54L))  // rounds to infinity
        return got == (exact > 0 ? kInf : -kInf) ? 0.0 : kInf;
    if (std::isinf(got))
        return kInf;
    int e = 0;
    std::frexp(a, &e);  // a = m 2^e, 0.5 <= m < 1
    // A double has 53 significant bits, so its last place is 2^(e - 53): for 1.0, frexp gives 0.5
    // and e = 1, hence 2^-52. Subnormals are all 2^-1074 apart, so the exponent stops there.
    const long double ulp = std::ldexp(1.0L, std::max(e - 53, -1074));
    return static_cast<double>(std::fabs(static_cast<long double>(got) - exact) / ulp);
}

// A FNV-1a fingerprint of results (NaNs in one form: their sign and payload are not specified).
struct CFingerprint {
    uint64_t hash = 0xcbf29ce484222325ull;
    void add(double v)
    {
        // Only a NaN differs from itself. Giving all NaNs the same bits keeps the hash equal
        // between processors that make them with different signs.
        if (v != v)
            v = kNaN;
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        // Bytes are taken by shifting, lowest first, so the hash does not depend on the byte order
        // in memory.
        for (int i = 0; i < 8; ++i) {
            hash ^= (bits >> (8 * i)) & 0xff;
            hash *= 0x100000001b3ull;
        }
    }
};

// An empty y means a function of one argument. Otherwise y must be as long as x, because y[i] is
// read for each x[i].
struct CDomain {
    std::string name;
    std::vector<double> x, y;  // y only for pow
};

// The arguments of one function: named ranges, at least a million in all.
using DomainList = std::vector<CDomain>;

// Each call starts its own stream from its seed, so changing one domain's count or range leaves
// the others' arguments alone.
CDomain uniform(const std::string& name, double lo, double hi, int count, uint64_t seed)
{
    CDomain d{name, {}, {}};
    CSweep s(seed);
    for (int i = 0; i < count; ++i)
        d.x.push_back(s.uniform(lo, hi));
    return d;
}

// Always draws both signs, so each argument uses two numbers of the stream.
CDomain magnitudes(const std::string& name, int minExponent, int maxExponent, int count, uint64_t seed)
{
    CDomain d{name, {}, {}};
    CSweep s(seed);
    for (int i = 0; i < count; ++i)
        d.x.push_back(s.anyMagnitude(minExponent, maxExponent, true));
    return d;
}

// Each value and its neighbours up to k ulps away.
CDomain around(const std::string& name, const std::vector<double>& centres, int k)
{
    CDomain d{name, {}, {}};
    for (double c : centres) {
        // Both walk on from their last value, so a centre gives 2k + 1 arguments: 401 for k = 200,
        // and just the centre itself for k = 0.
        double down = c, up = c;
        d.x.push_back(c);
        for (int i = 0; i < k; ++i) {
            down = std::nextafter(down, -kInf);
            up = std::nextafter(up, kInf);
            d.x.push_back(down);
            d.x.push_back(up);
        }
    }
    return d;
}

// Passed to around with k = 0, so each goes in unchanged: both zeros, the smallest subnormal and
// the smallest normal double, the largest finite values, the infinities and NaN.
const std::vector<double> kSpecials = {0.0,    -0.0,  kMin,  -kMin, 2.2250738585072014e-308,
                                       1e-300, 1e-20, 1e-9,  1.0,   -1.0,
                                       2.0,    10.0,  1e10,  1e20,  1e100,
                                       1e300,  kMax,  -kMax, kInf,  -kInf,
                                       kNaN};

// Result of one function over all its domains; where names the domain with the worst error, for
// the failure message.
struct CReport {
    std::string function;
    size_t count = 0;
    double worst = 0.0;
    std::string where;
};

// Runs f over every domain against the reference; prints and returns the worst error.
template <typename F, typename R>
CReport measure(const std::string& function, const DomainList& domains, F f, R reference, CFingerprint& print)
{
    // f and reference both take (x, y); functions of one argument get y = 0 and ignore it. Every
    // result also goes into print, in the order of the domains.
    CReport report{function, 0, 0.0, ""};
    for (const CDomain& d : domains) {
        double worst = 0.0, at = 0.0, atY = 0.0;
        for (size_t i = 0; i < d.x.size(); ++i) {
            const double y = d.y.empty() ? 0.0 : d.y[i];
            const double got = f(d.x[i], y);
            print.add(got);
            const double error = ulpError(got, reference(d.x[i], y));
            if (!(error <= worst)) {
                worst = error;
                at = d.x[i];
                atY = y;
            }
        }
        report.count += d.x.size();
        std::printf("  %-8s %-34s %8zu arguments, worst %.3f ulp at %.17g%s\n", function.c_str(), d.name.c_str(),
                    d.x.size(), worst, at, d.y.empty() ? "" : (", " + std::to_string(atY)).c_str());
        if (!(worst <= report.worst)) {
            report.worst = worst;
            report.where = d.name;
        }
    }
    return report;
}

// Near these angles the sine or the cosine is almost zero, so any error left from reducing the
// angle is large beside the result.
std::vector<double> multiplesOfHalfPi(int count)
{
    std::vector<double> v;
    for (int k = 1; k <= count; ++k)
        v.push_back(k * 1.5707963267948966 + k * 6.123233995736766e-17);  // (in double: the same everywhere)
    return v;
}

// Comes to 1,041,224 arguments, just over the million that EachFunctionIsWithinOneUlp demands of
// both sine and cosine. The fingerprint test samples the same list, so an edit here changes its
// expected hash too.
DomainList sinCosDomains()
{
    return {uniform("engine: corner angles 0..0.2", 0.0, 0.2, 400000, 1),
            uniform("-4..4", -4.0, 4.0, 200000, 2),
            uniform("-1.6e6..1.6e6", -1.6e6, 1.6e6, 100000, 3),
            around("near multiples of pi/2", multiplesOfHalfPi(30000), 1),
            magnitudes("every magnitude", -1074, 1023, 250000, 4),
            around("edges", {0.7853981633974483, 1647099.0, 7.450580596923828e-09}, 200),
            around("specials", kSpecials, 0)};
}

// Where the arctangent's table entries meet: every sixteenth of the binades 2^-6 .. 2^6.
std::vector<double> atanTableEdges()
{
    // Twelve binades of sixteen steps, then 64 to close the last one: 193 edges. All are exact
    // doubles, the first being 2^-6 = 0.015625.
    std::vector<double> v;
    for (int e = -6; e <= 5; ++e)
        for (int k = 0; k < 16; ++k)
            v.push_back(std::ldexp(1.0 + k / 16.0, e));
    v.push_back(64.0);
    return v;
}

// Where round(16 u) changes, between the hyperbolic tangent's table entries (0.65625 .. 21).
std::vector<double> tanhTableEdges()
{
    // Odd 32nds lie halfway between sixteenths: 21/32 = 0.65625 is midway between 10/16 and 11/16.
    // The 326 values are the gaps between the table's 327 entries.
    std::vector<double> v;
    for (int k = 21; k <= 671; k += 2)
        v.push_back(k / 32.0);
    return v;
}

}  // namespace

// Per function: the worst error in ulp over at least a million arguments.
TEST(Maths, EachFunctionIsWithinOneUlp)
{
#if !(defined(__x86_64__) && defined(__GLIBC__))
    // Elsewhere long double may be no wider than double, and then it could not measure errors
    // smaller than an ulp.
    GTEST_SKIP() << "the reference is glibc's x87 long double";
#endif
    CFingerprint print;
    std::vector<CReport> reports;
    const DomainList sc = sinCosDomains();
    reports.push_back(measure(
        "sin", sc, [](double x, double) { return maths::sinCos(x).sin; },
        [](double x, double) { return std::sin(static_cast<long double>(x)); }, print));
    reports.push_back(measure(
        "cos", sc, [](double x, double) { return maths::sinCos(x).cos; },
        [](double x, double) { return std::cos(static_cast<long double>(x)); }, print));

    // The range runs slightly past both ends of exp: above about 709.78 the result overflows,
    // below about -745.13 it rounds to zero, and from about -708.4 down it is subnormal.
    const DomainList expDomains = {uniform("engine: tanh's 1.25..44", 1.25, 44.0, 400000, 5),
                                   uniform("-745.2..709.8", -745.2, 709.8, 400000, 6),
                                   magnitudes("small magnitudes", -1074, 0, 200000, 7),
                                   around("edges", {709.782712893383973096, -745.13321910194110842, -708.4}, 100),
                                   around("specials", kSpecials, 0)};
    reports.push_back(measure(
        "exp", expDomains, [](double x, double) { return maths::exp(x); },
        [](double x, double) { return std::exp(static_cast<long double>(x)); }, print));

    const DomainList atanDomains = {
        uniform("engine: levels and valve 0..3", 0.0, 3.0, 400000, 8),
        uniform("-100..100", -100.0, 100.0, 200000, 9),
        magnitudes("every magnitude", -1074, 1023, 400000, 10),
        around("interval edges", {0.4375, 0.6875, 1.1875, 2.4375}, 2000),
        around("table edges (sixteenths of binades)", atanTableEdges(), 200),
        around("large: 2^6, 2^400, 2^458, 2^511, 2^512", {0x1p6, 0x1p400, 0x1p458, 0x1p511, 0x1p512}, 2000),
        around("specials", kSpecials, 0)};
    reports.push_back(measure(
        "atan", atanDomains, [](double x, double) { return maths::atan(x); },
        [](double x, double) { return std::atan(static_cast<long double>(x)); }, print));

    // 0.625 is the first table entry's centre, 21 is where the table ends and 20 starts the last
    // group of top bits, as TablesHoldWhatTheySay checks.
    const DomainList tanhDomains = {uniform("engine: 0..2", 0.0, 2.0, 300000, 11),
                                    uniform("-25..25", -25.0, 25.0, 300000, 12),
                                    magnitudes("every magnitude", -1074, 1023, 400000, 13),
                                    around("edges", {0.625, 19.1, 22.0, 3.725290298461914e-09}, 2000),
                                    around("table edges (odd 32nds)", tanhTableEdges(), 200),
                                    around("20, 21, 32", {20.0, 21.0, 32.0}, 2000),
                                    around("specials", kSpecials, 0)};
    reports.push_back(measure(
        "tanh", tanhDomains, [](double x, double) { return maths::tanh(x); },
        [](double x, double) { return std::tanh(static_cast<long double>(x)); }, print));
    // pow: the parameter conversions, the sections' q shrink, and everything else.
    DomainList powDomains;
    {
        // All the random pow domains draw from this one stream in turn, so a change to one shifts
        // the arguments of those after it.
        CSweep s(15);
        CDomain release{"engine: 100^v, v a float 0..1", {}, {}};
        CDomain curve{"engine: v^0.7071, v a float 0..1", {}, {}};
        for (int i = 0; i < 200000; ++i) {
            // Rounding to float leaves at most 24 significant bits, as in a float parameter, and
            // can round up to exactly 1. The same v is the exponent in one domain and the base in
            // the other.
            const double v = static_cast<float>(s.uniform(0.0, 1.0));
            release.x.push_back(100.0);
            release.y.push_back(v);
            curve.x.push_back(v);
            curve.y.push_back(0.7071);
        }
        CDomain steps{"engine: 1024^(k/40), 31.6^(k/60)", {}, {}};
        // At k = 20 the first pair is 1024^0.5 = 32; at k = 60 it is 1024^1.5 = 32768, while the
        // second reaches 31.6 itself.
        for (int k = 0; k <= 60; ++k) {
            steps.x.insert(steps.x.end(), {1024.0, 31.622776601683793});
            steps.y.insert(steps.y.end(), {k / 40.0, k / 60.0});
        }
        CDomain shrink{"engine: ratio^6, ratio^8, ratio 0..1", {}, {}};
        for (int i = 0; i < 200000; ++i) {
            // Goes a little beyond 1 so that the sweep also crosses the point where the power
            // turns from shrinking to growing.
            const double r = s.uniform(0.0, 1.0001);
            shrink.x.insert(shrink.x.end(), {r, r});
            shrink.y.insert(shrink.y.end(), {6.0, 8.0});
        }
        CDomain general{"x any, y with |y ln x| <= 745", {}, {}};
        for (int i = 0; i < 250000; ++i) {
            const double x = s.anyMagnitude(-1074, 1023, false);
            const double l = std::log(static_cast<long double>(x));
            general.x.push_back(x);
            // Choosing y as t / ln x makes the result e^t, with t from -745 to 709, so the results
            // cover nearly the whole range of doubles. For x = 2 and t = 693, y is about 1000.
            // When x is 1 the logarithm is zero and cannot divide, so y is drawn directly.
            general.y.push_back(l == 0 ? s.uniform(-1e6, 1e6) : s.uniform(-745.0, 709.0) / static_cast<double>(l));
        }
        CDomain negative{"negative x, integer y", {}, {}};
        for (int i = 0; i < 100000; ++i) {
            const double x = -s.uniform(0.01, 100.0);
            negative.x.push_back(x);
            // The cast drops the fraction, since a negative x has a real power only for whole y;
            // odd y then gives a negative result. Even 100^150 = 1e300 stays finite.
            negative.y.push_back(static_cast<double>(static_cast<int>(s.uniform(-150.0, 150.0))));
        }
        // Here many powers overflow, vanish or, for negative x with a fractional y, are NaN, so
        // this mostly tests that those outcomes agree with the reference.
        CDomain wild{"x and y any magnitude", {}, {}};
        for (int i = 0; i < 50000; ++i) {
            wild.x.push_back(s.anyMagnitude(-1074, 1023, true));
            wild.y.push_back(s.anyMagnitude(-60, 60, true));
        }
        powDomains = {release, curve, steps, shrink, general, negative, wild};
    }
    reports.push_back(measure(
        "pow", powDomains, [](double x, double y) { return maths::pow(x, y); },
        [](double x, double y) { return std::pow(static_cast<long double>(x), static_cast<long double>(y)); }, print));

    std::printf("worst error per function:\n");
    for (const CReport& r : reports) {
        std::printf("  %-10s %8zu arguments: %.3f ulp (%s)\n", r.function.c_str(), r.count, r.worst, r.where.c_str());
        // Keeps the promise of a million arguments: a shortened sweep fails here instead of
        // passing with less proof.
        EXPECT_GE(r.count, 1000000u) << r.function;
        // With an error below one ulp the result is one of the two doubles on either side of the
        // exact value.
        EXPECT_LE(r.worst, 1.0) << r.function << " in " << r.where;
    }
}

// The special values of pow as C99 gives them (and the other functions' at their edges).
TEST(Maths, SpecialValues)
{
    struct Case {
        double x, y, expected;
    };
    // Some rows sit on a rounding edge: 2^-1074 is the smallest subnormal, while 2^-1075 is
    // halfway from it to zero and rounds to zero. The double 1.0 / 3.0 is not a whole number, so
    // -8 to that power is NaN, not -2.
    const Case kPow[] = {
        {kNaN, 0.0, 1.0},    {1.0, kNaN, 1.0},         {-1.0, kInf, 1.0},    {-1.0, -kInf, 1.0},
        {0.5, kInf, 0.0},    {0.5, -kInf, kInf},       {2.0, kInf, kInf},    {2.0, -kInf, 0.0},
        {0.0, -3.0, kInf},   {-0.0, -3.0, -kInf},      {-0.0, -2.0, kInf},   {-0.0, -0.5, kInf},
        {0.0, 3.0, 0.0},     {-0.0, 3.0, -0.0},        {-0.0, 2.0, 0.0},     {-kInf, -3.0, -0.0},
        {-kInf, -2.0, 0.0},  {-kInf, 3.0, -kInf},      {-kInf, 2.0, kInf},   {kInf, -1.0, 0.0},
        {kInf, 0.5, kInf},   {-8.0, 1.0 / 3.0, kNaN},  {-2.0, 3.0, -8.0},    {-2.0, 2.0, 4.0},
        {2.0, 1024.0, kInf}, {2.0, -1075.0, 0.0},      {2.0, -1074.0, kMin}, {10.0, 308.0, 1e308},
        {kNaN, 1.0, kNaN},   {1.0000001, 1e300, kInf},
    };
    for (const Case& c : kPow) {
        const double r = maths::pow(c.x, c.y);
        // NaN equals nothing, itself included, so it needs its own test.
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(r)) << c.x << " ^ " << c.y;
        } else {
            EXPECT_EQ(r, c.expected) << c.x << " ^ " << c.y;
            // 0.0 == -0.0 holds, so only the sign bit shows a zero of the wrong sign, as in
            // (-0.0)^3 = -0.0.
            EXPECT_EQ(std::signbit(r), std::signbit(c.expected)) << c.x << " ^ " << c.y;
        }
    }
    for (double zero : {0.0, -0.0}) {
        EXPECT_EQ(std::signbit(maths::sin(zero)), std::signbit(zero));
        EXPECT_EQ(std::signbit(maths::atan(zero)), std::signbit(zero));
        EXPECT_EQ(std::signbit(maths::tanh(zero)), std::signbit(zero));
        EXPECT_EQ(maths::cos(zero), 1.0);
        EXPECT_EQ(maths::exp(zero), 1.0);
    }
    for (double x : {kNaN, kInf, -kInf}) {
        EXPECT_TRUE(std::isnan(maths::sin(x)));
        EXPECT_TRUE(std::isnan(maths::cos(x)));
    }
    EXPECT_TRUE(std::isnan(maths::exp(kNaN)));
    EXPECT_TRUE(std::isnan(maths::atan(kNaN)));
    EXPECT_TRUE(std::isnan(maths::tanh(kNaN)));
    EXPECT_EQ(maths::exp(kInf), kInf);
    EXPECT_EQ(maths::exp(-kInf), 0.0);
    EXPECT_EQ(maths::exp(1000.0), kInf);
    EXPECT_EQ(maths::atan(kInf), 1.5707963267948966);
    EXPECT_EQ(maths::atan(-kInf), -1.5707963267948966);
    EXPECT_EQ(maths::tanh(kInf), 1.0);
    EXPECT_EQ(maths::tanh(-kInf), -1.0);
    EXPECT_EQ(maths::tanh(-1e300), -1.0);
}

// The tables of engine/MathsTables.h hold what they say, checked against long double: each
// arctangent centre is the middle of the sixteenth of a binade whose top bits select it, and each
// value is within half an ulp (hi) and the reference's precision (hi + lo) of the function there.
TEST(Maths, TablesHoldWhatTheySay)
{
#if !(defined(__x86_64__) && defined(__GLIBC__))
    GTEST_SKIP() << "the reference is glibc's x87 long double";
#endif
    // hi is the double nearest the reference (allowing for its own last bits), hi + lo matches
    // it to two ulps of long double
    auto expectSplit = [](double hi, double lo, long double exact, const std::string& what) {
        // A double's ulp holds 2^11 of the reference's, so the extra 2^-10 allows the reference to
        // be two of its own last places off.
        EXPECT_LE(ulpError(hi, exact), 0.5 + 0x1p-10) << what;
        const long double sum = static_cast<long double>(hi) + lo;
        EXPECT_LE(std::fabs(sum - exact), std::fabs(exact) * 0x1p-62L) << what;
        // lo is at most half an ulp of hi, so it holds only what hi could not.
        EXPECT_LE(std::fabs(lo), std::fabs(hi) * 0x1p-53) << what;
    };
    using namespace maths;
    EXPECT_EQ(kAtanTable[0].centre, 0.0);
    EXPECT_EQ(kAtanTable[0].hi, 0.0);
    EXPECT_EQ(kAtanTable[0].lo, 0.0);
    // The first and last entries are left out because their centres, 0 and 2^512, are not middles
    // of a sixteenth; they are checked on their own.
    for (int32_t i = 1; i + 1 < kAtanEntries; ++i) {
        const AtanEntry& e = kAtanTable[i];
        const std::string what = "arctangent entry " + std::to_string(i);
        EXPECT_EQ(topBits(e.centre) - kAtanFirstTopBits, i) << what;
        // The upper four of the 52 fraction bits choose the sixteenth. Of the 48 below, only the
        // highest may be set, which is the middle: entry 1 covers 2^-6 up to 2^-6 * 17/16 and has
        // its centre at 2^-6 * 33/32.
        EXPECT_EQ(bitsOf(e.centre) & 0xffffffffffff, INT64_C(0x800000000000)) << what;  // the middle
        expectSplit(e.hi, e.lo, std::atan(static_cast<long double>(e.centre)), what);
    }
    const AtanEntry& last = kAtanTable[kAtanEntries - 1];
    EXPECT_EQ(last.centre, 0x1p512);
    expectSplit(last.hi, last.lo, std::atan(static_cast<long double>(last.centre)), "last arctangent entry");
    // Entry 1 thus starts exactly at 2^-6, with entry 0 below it, and the last entry starts at
    // 2^6. The 192 sixteenths between and these two make 194 entries.
    EXPECT_EQ(topBits(0x1p-6) - 1, kAtanFirstTopBits);
    EXPECT_EQ(topBits(0x1p6), kAtanLastTopBits);
    EXPECT_EQ(kAtanLastTopBits - kAtanFirstTopBits + 1, kAtanEntries);

    // tanh: entry j is centre (j + kTanhFirstEntry) / 16, from 0.625 to 21; the top bits' limits
    // keep [0.625, 21) as it is
    EXPECT_EQ(kTanhFirstEntry, 10);
    EXPECT_EQ(kTanhFirstEntry + kTanhEntries - 1, 21 * 16);
    EXPECT_EQ(topBits(0.625), kTanhFirstTopBits);
    EXPECT_EQ(topBits(20.0), kTanhLastTopBits);
    // From 16 to 32 a sixteenth of the binade is 1 wide, so everything in [20, 21) shares the top
    // bits of 20, and 21 is the first value past the limit.
    EXPECT_EQ(topBits(std::nextafter(21.0, 0.0)), kTanhLastTopBits);
    EXPECT_GT(topBits(21.0), kTanhLastTopBits);
    for (int32_t j = 0; j < kTanhEntries; ++j) {
        const TanhEntry& e = kTanhTable[j];
        const long double c = (j + kTanhFirstEntry) / 16.0L;
        const std::string what = "tanh entry " + std::to_string(j);
        expectSplit(e.hi, e.lo, std::tanh(c), what);
        // Taking the slope from cosh avoids the cancellation in 1 - tanh^2: at 21 the slope is
        // about 2.3e-18, and the subtraction would leave only a few correct bits.
        const long double cosh = std::cosh(c);
        EXPECT_LE(ulpError(e.slope, 1.0L / (cosh * cosh)), 0.5 + 0x1p-10) << what;  // 1 - tanh^2
    }
}

// Two lanes give, bit for bit, what one lane gives (the kernel mixes them within a block).
TEST(Maths, TwoLanesGiveTheValuesOfOne)
{
    CSweep s(21);
    for (int i = 0; i < 200000; ++i) {
        // The two remainders differ in period, so ordinary and extreme magnitudes meet in every
        // combination. b stays within pi/4 in both cases, as the quarter form below needs.
        const double a = i % 2 ? s.uniform(0.0, 3.0) : s.anyMagnitude(-40, 40, false);
        const double b = i % 3 ? s.uniform(0.0, 0.7853981633974483) : s.anyMagnitude(-30, -2, false);
        const Pair pa = maths::atanNonNegative(makePair(a, b));
        // ASSERT stops at the first mismatch, which saves up to 200,000 repeated messages.
        ASSERT_EQ(pa[0], maths::atanNonNegative(a));
        ASSERT_EQ(pa[1], maths::atanNonNegative(b));
        const Pair pt = maths::tanhNonNegative(makePair(a, b));
        ASSERT_EQ(pt[0], maths::tanh(a));
        ASSERT_EQ(pt[1], maths::tanh(b));
        Pair ps, pc;
        // The quarter form is given angles up to pi/4 only, so a larger a is replaced by 0.5. Lane
        // 0 holds b, which is compared with the general sinCos.
        maths::sinCosQuarter(makePair(b, a > 0.7853981633974483 ? 0.5 : a), ps, pc);
        const maths::SinCos sb = maths::sinCos(b);
        ASSERT_EQ(ps[0], sb.sin);
        ASSERT_EQ(pc[0], sb.cos);
    }
    // every pairing of the tables' ends, the forms' edges and the special values
    const double edges[] = {0.0,   -0.0,    kMin,  0x1p-7,   0x1p-6,  std::nextafter(0x1p-6, 0.0),
                            0.5,   0.625,   0.626, 1.0,      19.1,    20.0,
                            21.0,  63.9,    64.0,  1e10,     0x1p400, 0x1p459,
                            1e154, 0x1p511, 1e300, kMax,     kInf,    kNaN,
                            -kNaN, -1.0,    -kInf, -0x1p511, -1e-300, std::nextafter(21.0, 0.0)};
    // Comparing bytes tells -0.0 from 0.0, which == would not; two NaNs count as the same whatever
    // their bits.
    auto same = [](double got, double expected) {
        return std::isnan(expected) ? std::isnan(got) : std::memcmp(&got, &expected, sizeof got) == 0;
    };
    // All 900 ordered pairs, so each value stands in both lanes and beside every other: a NaN or
    // infinity in one lane must not disturb its neighbour. Negative values are here too, and both
    // forms must still agree on them.
    for (double a : edges) {
        for (double b : edges) {
            const Pair pa = maths::atanNonNegative(makePair(a, b));
            EXPECT_TRUE(same(pa[0], maths::atanNonNegative(a)) && same(pa[1], maths::atanNonNegative(b)))
                << "atan " << a << ", " << b;
            const Pair pt = maths::tanhNonNegative(makePair(a, b));
            EXPECT_TRUE(same(pt[0], maths::tanhNonNegative(a)) && same(pt[1], maths::tanhNonNegative(b)))
                << "tanh " << a << ", " << b;
        }
    }
}

// Four lanes (the wide kernel build's gain curves) give, bit for bit, what one lane gives.
TEST(Maths, FourLanesGiveTheValuesOfOne)
{
#if !MK_WIDE_LANES_CHECK
    GTEST_SKIP() << "four lanes only on x86-64";
#else
    // Must come before the four-lane call, since a processor without AVX2 cannot execute its
    // instructions.
    if (!processorRunsAvx2())
        GTEST_SKIP() << "the processor has no AVX2";
    CSweep s(22);
    std::vector<double> in;
    for (int i = 0; i < 200000; ++i)
        in.push_back(i % 2 ? s.uniform(0.0, 25.0) : s.anyMagnitude(-40, 40, false));
    const double edges[] = {0.0,  -0.0, kMin,    0x1p-6, 0.625, 0.626, 19.1,  20.0, 21.0,
                            64.0, 1e10, 0x1p511, kMax,   kInf,  kNaN,  -kNaN, -1.0, -0x1p511};
    // Each group of four puts a in the outer lanes and b in the inner ones; as every ordered pair
    // occurs, each value visits all four lanes. The 200,000 before them are a multiple of four, so
    // the groups stay aligned.
    for (double a : edges)
        for (double b : edges)
            in.insert(in.end(), {a, b, b, a});
    std::vector<double> atanOut(in.size()), tanhOut(in.size());
    atanAndTanhOnFourLanes(in.data(), atanOut.data(), tanhOut.data(), static_cast<int32_t>(in.size()));
    auto same = [](double got, double expected) {
        return std::isnan(expected) ? std::isnan(got) : std::memcmp(&got, &expected, sizeof got) == 0;
    };
    for (size_t i = 0; i < in.size(); ++i) {
        ASSERT_TRUE(same(atanOut[i], maths::atanNonNegative(in[i]))) << "atan " << in[i];
        ASSERT_TRUE(same(tanhOut[i], maths::tanhNonNegative(in[i]))) << "tanh " << in[i];
    }
#endif
}

// One fingerprint of every result over the sweeps: the same in every build and on every
// processor (x86-64 and aarch64, Linux and Windows).
TEST(Maths, EveryBuildComputesTheSameBits)
{
    CFingerprint print;
    // Adds to the one shared hash, so the order of the calls below is part of the result. No long
    // double reference is involved, which lets this test run on every platform.
    auto run = [&print](const DomainList& domains, const std::function<double(double, double)>& f) {
        for (const CDomain& d : domains)
            for (size_t i = 0; i < d.x.size(); i += 7)
                print.add(f(d.x[i], d.y.empty() ? 0.0 : d.y[i]));
    };
    const DomainList sc = sinCosDomains();
    run(sc, [](double x, double) { return maths::sinCos(x).sin; });
    run(sc, [](double x, double) { return maths::sinCos(x).cos; });
    const DomainList any = {magnitudes("any", -1074, 1023, 100000, 31), uniform("0..25", 0.0, 25.0, 100000, 32),
                            uniform("-745..710", -745.2, 709.8, 100000, 33), around("specials", kSpecials, 0)};
    run(any, [](double x, double) { return maths::exp(x); });
    run(any, [](double x, double) { return maths::atan(x); });
    run(any, [](double x, double) { return maths::tanh(x); });
    // The absolute value keeps negative x from giving nothing but NaN with this fractional
    // exponent.
    run(any, [](double x, double) { return maths::pow(std::fabs(x), 0.7071); });
    run(any, [](double x, double) { return maths::pow(1.0001, x); });
    run(any, [](double x, double) {
        // The cap keeps the cast to int32_t defined for huge x, and fmin turns a NaN into 100. For
        // x = -9.5 the level is 9.5, 9 % 7 picks curve 2, and it is evaluated at 9.53. The 0.03
        // keeps the argument above zero.
        const double level = std::fmin(std::fabs(x), 100.0);
        return gainCurve(static_cast<int32_t>(level) % 7, level + 0.03);
    });
    run(any, [](double x, double) { return valveShape(x, 4.0, 0.25); });
    std::printf("fingerprint of the maths: %016llx\n", static_cast<unsigned long long>(print.hash));
    // Any change to a result, seed, domain, stride or call order above changes this value. Replace
    // it only when such a change is intended, with the number printed just before, and only if all
    // platforms print the same one.
    EXPECT_EQ(print.hash, 0x2812aec602241f04ull);
}
