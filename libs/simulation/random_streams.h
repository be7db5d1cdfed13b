// The random-number streams of a simulation window: one portable prime-modulus multiplicative
// congruential generator (modulus 2^31 - 1, multiplier 630360016) with 100 streams in each of two
// blocks, kind 0 for arrivals and kind 1 for branch choices and service times, and the four
// distributions drawn from them. Stream i of both kinds starts from seed i, so a run with the same
// model, settings and stream number repeats exactly. Each simulation window keeps a table of its
// own, made with its seeds in place.
#pragma once

#include <cstdint>

// The seeds of the streams, each between 1 and 2^31 - 2.
extern const int32_t kRandomStreamSeeds[100];

class RandomStreamTable {
public:
    static constexpr int32_t kStreamsPerKind = 100;

    RandomStreamTable() { ResetRandomStreams(); }

    // Copies the seeds into both blocks.
    void ResetRandomStreams();
    // (0, 1) with 24-bit resolution: never 0, never 1; advances the stream.
    double RandomUniform01(int8_t kind, int32_t number);
    // |mean x ln u|.
    double RandomExponential(int8_t kind, double mean, int32_t number);
    // a + u (b - a); bounds in reverse order are allowed.
    double RandomUniformRange(int8_t kind, double a, double b, int32_t number);
    // One deviate of the polar method, reflected to its absolute value; two draws per attempt.
    double RandomNormal(int8_t kind, double mean, double deviation, int32_t number);
    // Of a lognormal value with that mean and deviation; 0 for a mean of 0 or below.
    double RandomLognormal(int8_t kind, double mean, double deviation, int32_t number);

    // The state of a stream (kind 0 or 1, number 0..99; others as RandomUniform01 takes them).
    int32_t State(int8_t kind, int32_t number) const { return states_[Slot(kind, number)]; }

private:
    // A kind other than 0 draws from block 1; a number outside 0..99 is taken modulo 100.
    static int32_t Slot(int8_t kind, int32_t number);

    int32_t states_[2 * kStreamsPerKind] = {};
};

// The next state of the generator: z x 630360016 mod (2^31 - 1), in two 16-bit-safe steps.
int32_t NextStreamState(int32_t z);
