// The generator and its distributions. The product z x 630360016 mod (2^31 - 1) is taken in two
// steps (multipliers 24112 and 26143) whose partial products fit 32 bits, as the published
// portable generator does.
#include "libs/simulation/random_streams.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr int32_t kModulus = 2147483647;
constexpr int32_t kFirstMultiplier = 24112;
constexpr int32_t kSecondMultiplier = 26143;
constexpr double kTwoToMinus24 = 1.0 / 16777216.0;

// Since 2^31 leaves remainder 1 for this modulus, the product's bits from 31 up can simply be
// added to its lower 31 bits. The modulus is subtracted beforehand and put back if the result is
// negative; one correction is enough for a state below the modulus. Example: z = 131072 with 24112
// gives low 0 and high 48224, which splits into 15456 and 1, so the result is 15456 x 65536 + 1 =
// 1012924417.
int32_t MultiplyModulo(int32_t z, int32_t multiplier) {
    const int64_t low = int64_t{z & 0xFFFF} * multiplier;
    const int64_t high = int64_t{z >> 16} * multiplier + (low >> 16);
    int64_t next = ((low & 0xFFFF) - kModulus) + ((high & 0x7FFF) << 16) + (high >> 15);
    if (next < 0) next += kModulus;
    return static_cast<int32_t>(next);
}

}  // namespace

// Entries 1 to 48 are the published seed table of the generator (with entries 20 and 38 as this
// system has always used them); the rest repeat entries of the first half.
const int32_t kRandomStreamSeeds[100] = {
    1432650381, 1973272912, 281629770,  20006270,   1280689831, 2096730329, 1933576050, 913566091,  246780520,
    1363774876, 604901985,  1511192140, 1259851944, 824064364,  150493284,  242708531,  75253171,   1964472944,
    1202299975, 233217322,  191121600,  726370533,  403498145,  993232223,  1103205531, 762430696,  1922803170,
    1385516923, 76271663,   413682397,  726466604,  336157058,  1432650381, 1120463904, 595778810,  877722890,
    1046574445, 68911991,   208367019,  748545416,  622401386,  2122378830, 640690903,  1774806513, 2132545692,
    2079249579, 78130110,   852776735,  1187867272, 1922803170, 1973272912, 281629770,  20006270,   1280689831,
    2096730329, 1933576050, 913566091,  246780520,  1363774876, 604901985,  1511192140, 1259851944, 824064364,
    150493284,  242708531,  75253171,   1964472944, 1202299975, 233217322,  191121600,  726370533,  403498145,
    993232223,  1103205531, 762430696,  1922803170, 1385516923, 76271663,   413682397,  726466604,  336157058,
    1432650381, 1120463904, 595778810,  877722890,  1046574445, 68911991,   208367019,  748545416,  622401386,
    2122378830, 640690903,  1774806513, 2132545692, 2079249579, 78130110,   852776735,  1187867272, 1774806513,
    1922803170,
};

// A state of 0 would stay 0 for ever, so seeds must not be 0; from a valid seed the prime modulus
// keeps every later state above 0.
int32_t NextStreamState(int32_t z) { return MultiplyModulo(MultiplyModulo(z, kFirstMultiplier), kSecondMultiplier); }

int32_t RandomStreamTable::Slot(int8_t kind, int32_t number) {
    const int32_t block = kind == 0 ? 0 : 1;
    // The remainder keeps the sign of the number, so -1 gives -1 and is lifted to 99, while 205
    // gives 5.
    int32_t n = number % kStreamsPerKind;
    if (n < 0) n += kStreamsPerKind;
    return block * kStreamsPerKind + n;
}

void RandomStreamTable::ResetRandomStreams() {
    for (int32_t i = 0; i < kStreamsPerKind; ++i) {
        states_[i] = kRandomStreamSeeds[i];
        states_[kStreamsPerKind + i] = kRandomStreamSeeds[i];
    }
}

double RandomStreamTable::RandomUniform01(int8_t kind, int32_t number) {
    // A reference, so the new state is stored back in the table and the next draw continues from
    // it.
    int32_t& z = states_[Slot(kind, number)];
    z = NextStreamState(z);
    // Dropping 7 of the 31 bits leaves 24, and setting the lowest bit keeps the numerator odd. The
    // result thus runs from 1/16777216 to 16777215/16777216.
    return static_cast<double>((z >> 7) | 1) * kTwoToMinus24;
}

// The logarithm is finite because u is never 0; the largest value is about 16.6 times the mean.
double RandomStreamTable::RandomExponential(int8_t kind, double mean, int32_t number) {
    const double u = RandomUniform01(kind, number);
    return std::fabs(mean * std::log(u));
}

double RandomStreamTable::RandomUniformRange(int8_t kind, double a, double b, int32_t number) {
    const double u = RandomUniform01(kind, number);
    return a + u * (b - a);
}

double RandomStreamTable::RandomNormal(int8_t kind, double mean, double deviation, int32_t number) {
    double x = 0, w = 0;
    do {
        // With bounds 1 and 0 the draw is 1 - u, so x and y lie between -1 and 1. Points outside
        // the unit circle are rejected, so the number of draws used varies from call to call.
        x = 2 * RandomUniformRange(kind, 1, 0, number) - 1;
        const double y = 2 * RandomUniformRange(kind, 1, 0, number) - 1;
        w = x * x + y * y;
    } while (w > 1);
    // w cannot be 0: u has an odd numerator over 2^24 and so is never exactly one half. Example of
    // the reflection: mean 10, deviation 20 and a deviate of -1 give -10, returned as 10.
    return std::fabs(mean + deviation * x * std::sqrt(-2 * std::log(w) / w));
}

double RandomStreamTable::RandomLognormal(int8_t kind, double mean, double deviation, int32_t number) {
    // The logarithms below have no value for such a mean.
    if (!(mean > 0)) return 0;
    // Converts the wanted mean and deviation into those of the logarithm. Mean 100 and deviation
    // 50 give mu of about 4.49 and sigma of about 0.47.
    const double mu = std::log(mean * mean / std::sqrt(mean * mean + deviation * deviation));
    const double sigma = std::sqrt(std::log(1 + deviation * deviation / (mean * mean)));
    return std::exp(RandomNormal(kind, mu, sigma, number));
}
