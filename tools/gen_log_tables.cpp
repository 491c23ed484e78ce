// Makes common/exact_log_tables.h, the constant tables of common/exact_log.h,
// with MPFR, checks the properties that exact_log.h's error analysis relies
// on, and computes the analysis' bounds for the two double evaluations.
//
//   g++ -O2 -std=c++17 -ffp-contract=off tools/gen_log_tables.cpp -o gen_log_tables -lmpfr -lgmp
//   ./gen_log_tables                               # prints the header
//   ./gen_log_tables common/exact_log_tables.h     # writes it
//
// What it writes is the whole header, byte for byte: a pure function of the
// constants below, so running it again gives the same file. CTest's
// exact_log_tables test (where MPFR is found) builds it and compares its
// output with the committed header.
#include <mpfr.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// These four must match the header's reduction code.
constexpr int kIndexBits = 9;                              // 512 intervals of m
constexpr uint64_t kOffset = 0x3FE6000000000000ull;       // m in [0.6875, 1.375)
constexpr int kPolyDegree = 8;                             // refined phase: log1p(z) to z^8
constexpr int kQuickDegree = 6;                            // quick phase: to z^6
constexpr int kAccurateTerms = 22;                         // 1/k for k = 2 .. 22: enough for |z| < 2^-9

constexpr int kIntervals = 1 << kIndexBits;
constexpr int kPrec = 512;
constexpr double kU = 0x1p-53;

double fromBits(uint64_t b)
{
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

uint64_t toBits(double d)
{
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

std::string hexDouble(double d)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", d);
    return buf;
}

// The significant bits of a finite non-zero double.
int significantBits(double d)
{
    uint64_t m = (toBits(d) & 0x000FFFFFFFFFFFFFull) | 0x0010000000000000ull;
    int bits = 53;
    while ((m & 1u) == 0) {
        m >>= 1;
        --bits;
    }
    return bits;
}

// round(|v| * 2^shift) as `limbs` 64-bit words, least significant first.
std::vector<uint64_t> fixedLimbs(mpfr_t v, int shift, int limbs)
{
    mpfr_t t;
    mpfr_init2(t, kPrec);
    mpfr_abs(t, v, MPFR_RNDN);
    mpfr_mul_2si(t, t, shift, MPFR_RNDN);
    mpz_t n, word;
    mpz_inits(n, word, static_cast<mpz_ptr>(nullptr));
    mpfr_get_z(n, t, MPFR_RNDN);
    std::vector<uint64_t> out(limbs);
    for (int k = 0; k < limbs; ++k) {
        mpz_fdiv_r_2exp(word, n, 64);
        // two 32-bit halves, whatever the width of unsigned long
        mpz_t half;
        mpz_init(half);
        mpz_fdiv_q_2exp(half, word, 32);
        const uint64_t h = mpz_get_ui(half);
        mpz_fdiv_r_2exp(half, word, 32);
        const uint64_t l = mpz_get_ui(half);
        mpz_clear(half);
        out[k] = (h << 32) | l;
        mpz_fdiv_q_2exp(n, n, 64);
    }
    if (mpz_sgn(n) != 0) {
        std::fprintf(stderr, "fixedLimbs: value does not fit\n");
        std::exit(1);
    }
    mpz_clears(n, word, static_cast<mpz_ptr>(nullptr));
    mpfr_clear(t);
    return out;
}

std::string limbList(const std::vector<uint64_t>& limbs)
{
    std::string s = "{";
    for (std::size_t k = 0; k < limbs.size(); ++k) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%s0x%016" PRIX64 "u", k ? ", " : "", limbs[k]);
        s += buf;
    }
    return s + "}";
}

void fail(const char* what, int i)
{
    std::fprintf(stderr, "check failed: %s (interval %d)\n", what, i);
    std::exit(1);
}

// x rounded up to a double (an upper bound for the analysis).
double up(mpfr_t x)
{
    return mpfr_get_d(x, MPFR_RNDU);
}

}  // namespace

int main(int argc, char** argv)
{
    mpfr_set_default_prec(kPrec);
    std::ostringstream out;
    char line[512];

    mpfr_t ln2, v, w, tmp;
    mpfr_inits2(kPrec, ln2, v, w, tmp, static_cast<mpfr_ptr>(nullptr));
    mpfr_const_log2(ln2, MPFR_RNDN);

    // ln 2 = L2hi + L2lo: L2hi a multiple of 2^-42, so e * L2hi is exact for
    // |e| < 2^11 and so is e * L2hi + Thi.
    mpfr_mul_2si(v, ln2, 42, MPFR_RNDN);
    mpfr_rint(v, v, MPFR_RNDN);
    mpfr_div_2si(v, v, 42, MPFR_RNDN);
    const double l2hi = mpfr_get_d(v, MPFR_RNDN);
    mpfr_sub(w, ln2, v, MPFR_RNDN);
    const double l2lo = mpfr_get_d(w, MPFR_RNDN);
    mpfr_sub_d(tmp, w, l2lo, MPFR_RNDN);
    mpfr_abs(tmp, tmp, MPFR_RNDN);
    const double l2Error = up(tmp);  // |L2hi + L2lo - ln 2|

    // Per interval: r, Thi, Tlo, and the accurate -log r.
    std::vector<double> rs(kIntervals), this_(kIntervals), tlos(kIntervals);
    std::vector<std::vector<uint64_t>> tFixed(kIntervals);
    std::vector<double> zMax(kIntervals), yMin(kIntervals);
    double tableError = 0.0;  // max |Thi + Tlo + log r|
    const int shift = 52 - kIndexBits;
    const int lowerCount = static_cast<int>((0x3FF0000000000000ull - kOffset) >> shift);  // m < 1
    for (int i = 0; i < kIntervals; ++i) {
        const double mLo = fromBits(kOffset + (static_cast<uint64_t>(i) << shift));
        const double mHi = fromBits(kOffset + (static_cast<uint64_t>(i + 1) << shift) - 1);  // last double in it
        const bool lower = i < lowerCount;
        const double grid = lower ? std::ldexp(1.0, -kIndexBits) : std::ldexp(1.0, -kIndexBits - 1);
        double r = 1.0;
        const bool nearOne = i == lowerCount - 1 || i == lowerCount;
        auto zRange = [&](double rr, double& zlo, double& zhi) {
            // exact products in MPFR
            mpfr_set_d(v, mLo, MPFR_RNDN);
            mpfr_mul_d(v, v, rr, MPFR_RNDN);
            mpfr_sub_ui(v, v, 1, MPFR_RNDN);
            zlo = mpfr_get_d(v, MPFR_RNDN);
            mpfr_set_d(w, mHi, MPFR_RNDN);
            mpfr_mul_d(w, w, rr, MPFR_RNDN);
            mpfr_sub_ui(w, w, 1, MPFR_RNDN);
            zhi = mpfr_get_d(w, MPFR_RNDN);
        };
        if (!nearOne) {
            const double center = 0.5 * (mLo + mHi);
            const double k0 = std::floor(1.0 / center / grid);
            double best = 1e9;
            for (double k = k0 - 3; k <= k0 + 4; k += 1) {
                double zlo, zhi;
                zRange(k * grid, zlo, zhi);
                const double worst = std::fmax(std::fabs(zlo), std::fabs(zhi));
                if (worst < best) {
                    best = worst;
                    r = k * grid;
                }
            }
        }
        double zlo, zhi;
        zRange(r, zlo, zhi);
        zMax[i] = std::fmax(std::fabs(zlo), std::fabs(zhi));
        // z = m*r - 1 is a multiple of 2^-(53+kIndexBits); below 2^-kIndexBits
        // it has at most 53 bits, so it is exact in a double.
        if (!(zMax[i] < std::ldexp(1.0, -kIndexBits))) fail("|z| < 2^-B", i);
        if (significantBits(r) > 26) fail("r has at most 26 bits", i);
        // mLo*r - 1 and mHi*r - 1 were rounded to doubles above; they are exact
        mpfr_set_d(v, mLo, MPFR_RNDN);
        mpfr_mul_d(v, v, r, MPFR_RNDN);
        mpfr_sub_ui(v, v, 1, MPFR_RNDN);
        if (mpfr_cmp_d(v, zlo) != 0) fail("z exact at the interval's start", i);

        mpfr_set_d(v, r, MPFR_RNDN);
        mpfr_log(v, v, MPFR_RNDN);
        mpfr_neg(v, v, MPFR_RNDN);  // T = -log r
        mpfr_mul_2si(w, v, 42, MPFR_RNDN);
        mpfr_rint(w, w, MPFR_RNDN);
        mpfr_div_2si(w, w, 42, MPFR_RNDN);
        const double thi = mpfr_get_d(w, MPFR_RNDN);
        mpfr_sub(tmp, v, w, MPFR_RNDN);
        const double tlo = mpfr_get_d(tmp, MPFR_RNDN);
        mpfr_sub_d(tmp, tmp, tlo, MPFR_RNDN);
        mpfr_abs(tmp, tmp, MPFR_RNDN);
        tableError = std::fmax(tableError, up(tmp));
        if (std::fabs(tlo) > 0x1p-43) fail("|Tlo| <= 2^-43", i);
        if (!nearOne && !(std::fabs(thi) >= zMax[i])) fail("|Thi| >= |z| (fast two-sum order)", i);
        if (nearOne && (thi != 0.0 || tlo != 0.0)) fail("T = 0 around 1", i);
        rs[i] = r;
        this_[i] = thi;
        tlos[i] = tlo;
        tFixed[i] = fixedLimbs(v, 192, 3);
        // the smallest |log m| on the interval, for e = 0
        mpfr_set_d(tmp, mLo < 1.0 && mHi < 1.0 ? mHi : mLo, MPFR_RNDN);
        mpfr_log(tmp, tmp, MPFR_RNDN);
        mpfr_abs(tmp, tmp, MPFR_RNDD);
        yMin[i] = mpfr_get_d(tmp, MPFR_RNDD);
    }

    // Polynomial coefficients: (-1)^(k+1) / k rounded to nearest.
    std::vector<double> coeff(kPolyDegree + 1, 0.0);
    double coeffError[kPolyDegree + 1] = {0};
    for (int k = 3; k <= kPolyDegree; ++k) {
        mpfr_set_si(v, (k % 2) ? 1 : -1, MPFR_RNDN);
        mpfr_div_si(v, v, k, MPFR_RNDN);
        coeff[k] = mpfr_get_d(v, MPFR_RNDN);
        mpfr_sub_d(tmp, v, coeff[k], MPFR_RNDN);
        mpfr_abs(tmp, tmp, MPFR_RNDN);
        coeffError[k] = up(tmp);
    }

    // ---- Error bounds of the two double phases (see the header's derivations) ----
    // A forward error model of the header's code, operation by operation:
    // each value carries a bound m of its computed magnitude and a bound e of
    // its distance from the same expression evaluated exactly; a rounded
    // operation adds u |result|. Every step rounds upward by a factor
    // (1 + 2^-40), far more than the roundings of this double arithmetic.
    auto U = [](double x) { return x * (1.0 + 0x1p-40); };
    struct Ev {
        double m, e;
    };
    auto leaf = [](double m) { return Ev{m, 0.0}; };
    auto add = [&](Ev a, Ev b) {
        const double m = U(a.m + b.m);
        return Ev{U(m * (1 + kU)), U(a.e + b.e + kU * m)};
    };
    auto mul = [&](Ev a, Ev b) {
        const double m = U(a.m * b.m);
        return Ev{U(m * (1 + kU)), U(a.e * b.m + (a.m + a.e) * b.e + kU * m)};
    };
    auto coefAbs = [&](int k) { return leaf(k == 2 ? 0.5 : std::fabs(coeff[k])); };
    auto truncation = [&](double Z, int degree) {
        return U(std::pow(Z, degree + 1) / (degree + 1) / (1.0 - Z));
    };
    auto coefficientError = [&](double Z, int degree) {
        double sum = 0.0;
        for (int k = 3; k <= degree; ++k) sum = U(sum + coeffError[k] * std::pow(Z, k));
        return sum;
    };
    const double zMaxAll = *std::max_element(zMax.begin(), zMax.end());
    double maxTlo = 0.0, minThi = 1.0;
    for (int i = 0; i < kIntervals; ++i) {
        maxTlo = std::fmax(maxTlo, std::fabs(tlos[i]));
        if (this_[i] != 0.0) minThi = std::fmin(minThi, std::fabs(this_[i]));
    }
    const double maxAbsThi = 0.37501;  // |log 0.6875| = 0.37500...; the generator checks it below
    for (int i = 0; i < kIntervals; ++i) {
        if (std::fabs(this_[i]) > maxAbsThi) fail("|Thi| < 0.37501", i);
    }

    // Quick phase: b = kappa zz + epsilon |s1|.
    //   kappa covers what scales with z^2: the evaluation of zz P(z), the
    //   rounded coefficients, the series after z^8, and the u |zz P| of the
    //   rounding of lo = A + B and of lo -+ b. As a multiple of z^2 each grows
    //   with |z|, so the largest |z| bounds it.
    double kappa;
    {
        const double Z = zMaxAll;
        const Ev z = leaf(Z);
        const Ev zz = mul(z, z);
        const Ev z4 = mul(zz, zz);
        const Ev p01 = add(coefAbs(2), mul(z, coefAbs(3)));
        const Ev p23 = add(coefAbs(4), mul(z, coefAbs(5)));
        // lo = (zz p01 + B) + z4 (p23 + zz c6), here with B = 0 (its share is in epsilon)
        const Ev A = add(add(mul(zz, p01), leaf(0.0)), mul(z4, add(p23, mul(zz, coefAbs(6)))));
        const double err = U(A.e + coefficientError(Z, kQuickDegree) + truncation(Z, kQuickDegree) + kU * A.m);
        kappa = U(err / (Z * Z) / (1 - kU) * (1 + 4 * kU));
    }
    //   epsilon covers the rest, which is zero when s1 = 0 (then e = 0, T = 0,
    //   d2 = 0 and B = 0 exactly) and otherwise scales with |s1|: the tables,
    //   e L2lo's rounding, the roundings inside B = d2 + (Tlo + e L2lo) and
    //   u |B| twice more (in lo and in lo -+ b), with |d2| <= u |hi| <= 2u |s1|.
    double epsilon = 0.0;
    for (double eAbs : {0.0, 1.0, 1074.0}) {
        const double s1Min = eAbs == 0.0 ? minThi : U(0.69314718055994 * eAbs - maxAbsThi) * (1 - 0x1p-30);
        const double eL2lo = U(eAbs * std::fabs(l2lo) * (1 + kU));
        const double tl = U((maxTlo + eL2lo) * (1 + kU));
        const double bNoD = tl;  // |B| without d2
        double num = U(tableError + eAbs * l2Error + kU * eL2lo + kU * tl + 3 * kU * bNoD);
        double rel = U(num / s1Min + 3 * kU * 2 * kU * (1 + 0x1p-20) + kU * 2 * kU);
        epsilon = std::fmax(epsilon, rel);
    }
    epsilon = U(epsilon * (1 + 4 * kU));

    // Refined phase: b = kLogRefinedBound hi, relative.
    double worstRelative = 0.0;
    int worstInterval = -1;
    const char* worstCase = "";
    for (int i = 0; i < kIntervals; ++i) {
        const double Z = zMax[i];
        const bool nearOne = i == lowerCount - 1 || i == lowerCount;
        for (int ecase = 0; ecase < 2; ++ecase) {  // 0: e = 0; 1: |e| >= 1 (worst at |e| = 1)
            const double eAbs = ecase ? 1.0 : 0.0;
            // Y: a lower bound of |log x|; for e = 0 and r = 1, |log1p(z)| >= Z (1 - Z/2)
            // and the relative error is largest at the largest Z.
            double Y;
            if (ecase == 1) {
                Y = 0.3181;  // < ln2 - |log 0.6875| = 0.31814...
            } else if (nearOne) {
                Y = Z * (1 - Z / 2) * (1 - 0x1p-40);
            } else {
                Y = yMin[i];
            }
            const double trunc = truncation(Z, kPolyDegree);
            const double coef = coefficientError(Z, kPolyDegree);
            const double tabErr = nearOne ? 0.0 : tableError;
            const double lnErr = U(eAbs * l2Error);
            const Ev z = leaf(Z);
            const Ev zz = mul(z, z);
            const Ev z3 = mul(zz, z);
            const Ev z4 = mul(zz, zz);
            const Ev a = add(coefAbs(3), mul(z, coefAbs(4)));
            const Ev b = add(coefAbs(5), mul(z, coefAbs(6)));
            const Ev cc = add(coefAbs(7), mul(z, coefAbs(8)));
            const Ev q = add(add(a, mul(zz, b)), mul(z4, cc));
            const Ev pv = mul(z3, q);
            // t = zl (zh + zl/2) with |zl| < 2^-25 Z, |zh| <= Z; zl/2 exact
            const Ev zl = leaf(U(0x1p-25 * Z));
            const Ev t = mul(zl, add(leaf(Z), zl));
            // d2 + d3: exact values with |d2|, |d3| <= u |hi|, counted relatively below
            const Ev d = leaf(0.0);
            const Ev tlo = leaf(nearOne ? 0.0 : maxTlo);
            const Ev eL2lo = mul(leaf(eAbs), leaf(std::fabs(l2lo)));
            const Ev lo = add(pv, add(add(d, t), add(tlo, eL2lo)));
            // the rounding of lo -+ b adds u |lo|
            const double absErr = U(trunc + coef + tabErr + lnErr + lo.e + kU * lo.m);
            // |hi| >= Y - |lo| - error; d2 and d3 enter four roundings of lo's
            // sums and of lo -+ b: at most 4u * 2u |hi|; b = RN(hi * bound).
            const double hiMin = (Y - lo.m - absErr) * (1 - 0x1p-40);
            const double rel = U((absErr / hiMin + 8 * kU * kU) * (1 + 3 * kU));
            if (rel > worstRelative) {
                worstRelative = rel;
                worstInterval = i;
                worstCase = ecase ? "e != 0" : (nearOne ? "e = 0, T = 0" : "e = 0");
            }
        }
    }
    // Constants rounded up to 8 significant bits.
    auto roundUp8 = [](double x) {
        int ex;
        const double f = std::frexp(x, &ex);
        return std::ldexp(std::ceil(std::ldexp(f, 8)), ex - 8);
    };
    const double kappaOut = roundUp8(kappa), epsilonOut = roundUp8(epsilon), refinedOut = roundUp8(worstRelative);

    // The accurate phase sums log1p(z) to z^K with K + 1 >= 200/j, |z| < 2^-j.
    if ((200 + kIndexBits - 1) / kIndexBits - 1 > kAccurateTerms) {
        std::fprintf(stderr, "kAccurateTerms too small\n");
        return 1;
    }

    // ---- Output ----
    out << "// The constant tables and error bounds of exact_log.h, made by\n";
    out << "// tools/gen_log_tables.cpp (MPFR). Do not edit by hand; run it again:\n";
    out << "//\n";
    out << "//   gen_log_tables common/exact_log_tables.h\n";
    out << "//\n";
    out << "// CTest's exact_log_tables test fails when this file differs from its output.\n";
    out << "#ifndef MAPMEX_EXACT_LOG_TABLES_H\n";
    out << "#define MAPMEX_EXACT_LOG_TABLES_H\n\n";
    out << "#include <cstdint>\n\n";
    out << "namespace mapmex {\n";
    out << "namespace exactlog {\n\n";
    std::snprintf(line, sizeof line, "// Largest |z|: %a; smallest |Thi| (not 0): %a; largest |Tlo|: %a\n", zMaxAll, minThi,
                  maxTlo);
    out << line;
    std::snprintf(line, sizeof line,
                  "// Quick phase: kappa %a (%.3f u), epsilon %a (2^%.2f); refined phase: %a (2^%.2f, interval %d, %s)\n",
                  kappa, kappa / kU, epsilon, std::log2(epsilon), worstRelative, std::log2(worstRelative), worstInterval,
                  worstCase);
    out << line;
    out << "constexpr double kLogQuickSquareBound = " << hexDouble(kappaOut) << ";\n";
    out << "constexpr double kLogQuickTableBound = " << hexDouble(epsilonOut) << ";\n";
    out << "constexpr double kLogRefinedBound = " << hexDouble(refinedOut) << ";\n";
    out << "constexpr int kLogIndexBits = " << kIndexBits << ";\n";
    out << "constexpr int kLogAccurateTerms = " << kAccurateTerms << ";  // reciprocals 1/k, k = 2 .. " << kAccurateTerms
        << "\n\n";
    out << "inline const double* logLn2Parts()\n{\n";
    out << "    // ln 2 = hi + lo, hi a multiple of 2^-42\n";
    out << "    static constexpr double kParts[2] = {" << hexDouble(l2hi) << ", " << hexDouble(l2lo) << "};\n";
    out << "    return kParts;\n}\n\n";
    out << "inline const double* logPolynomial()\n{\n";
    out << "    // (-1)^(k+1) / k for k = 3 .. " << kPolyDegree << ", rounded to nearest\n";
    out << "    static constexpr double kCoefficients[" << (kPolyDegree - 2) << "] = {";
    for (int k = 3; k <= kPolyDegree; ++k) out << (k > 3 ? ", " : "") << hexDouble(coeff[k]);
    out << "};\n    return kCoefficients;\n}\n\n";
    out << "inline const double* logReductionTable()\n{\n";
    out << "    // Per interval i of m: r (a multiple of 2^-" << kIndexBits << " below 1, of 2^-" << (kIndexBits + 1)
        << " above), and -log r = Thi + Tlo, Thi a multiple of 2^-42; the fourth slot is padding.\n";
    out << "    alignas(32) static constexpr double kTable[" << kIntervals << " * 4] = {\n";
    for (int i = 0; i < kIntervals; ++i) {
        out << "        " << hexDouble(rs[i]) << ", " << hexDouble(this_[i]) << ", " << hexDouble(tlos[i]) << ", 0.0,\n";
    }
    out << "    };\n    return kTable;\n}\n\n";
    out << "inline const uint64_t* logAccurateTable()\n{\n";
    out << "    // Per interval: |log r| * 2^192 rounded to nearest, three words, least significant first\n";
    out << "    // (the sign is that of Thi).\n";
    out << "    static constexpr uint64_t kTable[" << kIntervals << " * 3] = {\n";
    for (int i = 0; i < kIntervals; ++i) {
        std::string s = limbList(tFixed[i]);
        out << "        " << s.substr(1, s.size() - 2) << ",\n";
    }
    out << "    };\n    return kTable;\n}\n\n";
    out << "inline const uint64_t* logAccurateLn2()\n{\n";
    out << "    // ln 2 * 2^256 rounded to nearest, least significant word first\n";
    out << "    static constexpr uint64_t kLn2[4] = " << limbList(fixedLimbs(ln2, 256, 4)) << ";\n";
    out << "    return kLn2;\n}\n\n";
    out << "inline const uint64_t* logAccurateReciprocals()\n{\n";
    out << "    // 2^192 / k rounded to nearest for k = 2 .. " << kAccurateTerms << ", three words each\n";
    out << "    static constexpr uint64_t kReciprocals[" << (kAccurateTerms - 1) << " * 3] = {\n";
    for (int k = 2; k <= kAccurateTerms; ++k) {
        mpfr_set_ui(v, 1, MPFR_RNDN);
        mpfr_div_ui(v, v, static_cast<unsigned long>(k), MPFR_RNDN);
        std::string s = limbList(fixedLimbs(v, 192, 3));
        out << "        " << s.substr(1, s.size() - 2) << ",\n";
    }
    out << "    };\n    return kReciprocals;\n}\n\n";
    out << "}  // namespace exactlog\n";
    out << "}  // namespace mapmex\n\n";
    out << "#endif\n";

    const std::string header = out.str();
    if (argc < 2) {
        std::fputs(header.c_str(), stdout);
    } else {
        std::ofstream file(argv[1], std::ios::binary);
        file << header;
        file.close();
        if (!file) {
            std::fprintf(stderr, "cannot write %s\n", argv[1]);
            return 1;
        }
    }
    std::fprintf(stderr, "max |z| %a; quick: kappa %a = %.4f u, epsilon %a = 2^%.2f; refined %a = 2^%.3f (%d, %s)\n",
                 zMaxAll, kappa, kappa / kU, epsilon, std::log2(epsilon), worstRelative, std::log2(worstRelative),
                 worstInterval, worstCase);
    mpfr_clears(ln2, v, w, tmp, static_cast<mpfr_ptr>(nullptr));
    return 0;
}
