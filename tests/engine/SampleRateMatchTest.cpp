// Every sample rate sounds as 48 kHz does, within what the rate allows: a short log sweep's
// repeats lose as much per repeat, and keep the same spectrum band by band, from 22.05 to 192 kHz.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

using namespace veltrane::engine;

using namespace veltrane::testing;

namespace
{
constexpr double referenceRate = 48000.0;
constexpr double echoSeconds = 0.2;
constexpr int firstRepeat = 2, lastRepeat = 5;

// A 50 ms log sweep from 100 Hz to `top` Hz at -6 dBFS, both channels, followed by silence.
AudioBuffer<double> sweepBurst (double rate, double top)
{
    const int frames = static_cast<int> ((lastRepeat + 1.5) * echoSeconds * rate);
    const int burst = static_cast<int> (0.05 * rate);
    AudioBuffer<double> buffer (2, frames);
    buffer.clear();
    const double bottom = 100.0, length = 0.05, ratio = std::log (top / bottom);
    for (int i = 0; i < burst; ++i)
    {
        const double t = i / rate;
        const double phase = 2.0 * std::numbers::pi * bottom * length / ratio * (std::exp (t / length * ratio) - 1.0);
        // Short raised-cosine edges keep the burst's own clicks out of the bands.
        const double edge = std::min ({1.0, t / 0.002, (length - t) / 0.002});
        const double value = 0.5 * std::sin (phase) * std::sin (0.5 * std::numbers::pi * std::max (edge, 0.0));
        buffer.setSample (0, i, value);
        buffer.setSample (1, i, value);
    }
    return buffer;
}

EngineParameters sweepSettings (int delayType)
{
    auto p = plainSettings (static_cast<float> (echoSeconds * 1000.0));
    p.delayType = delayType;
    p.highCutHz = 8000.0f;
    return p;
}

void fft (std::vector<std::complex<double>>& x)
{
    const auto n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (x[i], x[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const auto step = std::polar (1.0, -2.0 * std::numbers::pi / static_cast<double> (len));
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> w (1.0);
            for (size_t k = 0; k < len / 2; ++k, w *= step)
            {
                const auto a = x[i + k], b = x[i + k + len / 2] * w;
                x[i + k] = a + b;
                x[i + k + len / 2] = a - b;
            }
        }
    }
}

// One repeat: its level in dB and its third-octave band levels in dB (both channels summed), as
// energies per second, so that rates compare.
struct Repeat
{
    double level = 0.0;
    std::vector<double> bands;
};

// Third-octave centres from 100 Hz to 16 kHz.
std::vector<double> bandCentres()
{
    std::vector<double> centres;
    for (int i = 0; i <= 22; ++i)
        centres.push_back (100.0 * std::pow (2.0, i / 3.0));
    return centres;
}

Repeat measureRepeat (const AudioBuffer<double>& out, double rate, int k)
{
    const int start = static_cast<int> ((k * echoSeconds - 0.02) * rate);
    const int length = static_cast<int> (echoSeconds * rate);
    size_t size = 1;
    while (size < static_cast<size_t> (length))
        size <<= 1;

    Repeat r;
    std::vector<double> power (size / 2 + 1, 0.0);
    double sum = 0.0;
    for (int ch = 0; ch < 2; ++ch)
    {
        std::vector<std::complex<double>> x (size);
        for (int i = 0; i < length; ++i)
            x[(size_t)i] = out.getSample (ch, start + i);
        sum += energy (out, ch, start, start + length);
        fft (x);
        for (size_t b = 0; b <= size / 2; ++b)
            power[b] += std::norm (x[b]);
    }
    r.level = 10.0 * std::log10 (sum / rate + 1e-30);
    for (auto centre : bandCentres())
    {
        double bandPower = 1e-30;
        const double low = centre * std::pow (2.0, -1.0 / 6.0), high = centre * std::pow (2.0, 1.0 / 6.0);
        for (size_t b = 0; b <= size / 2; ++b)
        {
            const double f = static_cast<double> (b) * rate / static_cast<double> (size);
            if (f >= low && f < high)
                bandPower += power[b];
        }
        r.bands.push_back (10.0 * std::log10 (bandPower / (static_cast<double> (size) * rate)));
    }
    return r;
}

std::vector<Repeat> repeatsAt (int delayType, double rate, double sweepTop)
{
    const auto out = render (sweepSettings (delayType), sweepBurst (rate, sweepTop), rate, 256);
    std::vector<Repeat> repeats;
    for (int k = firstRepeat; k <= lastRepeat; ++k)
        repeats.push_back (measureRepeat (out, rate, k));
    return repeats;
}

struct RateCase
{
    int delayType;
    double rate;
};

std::string caseName (const ::testing::TestParamInfo<RateCase>& info)
{
    static const char* const types[] = {"Sync", "Razo", "Cloud", "Gravity"};
    return std::string (types[info.param.delayType]) + "At" + std::to_string (static_cast<int> (info.param.rate));
}

class SampleRates : public ::testing::TestWithParam<RateCase>
{
};
} // namespace

TEST_P (SampleRates, RepeatsMatchTheReferenceRateInLevelAndBands)
{
    const auto [delayType, rate] = GetParam();
    // The sweep stays below the rate's own top: at 22.05 kHz it ends short of 16 kHz, and the
    // reference plays the same sweep.
    const double sweepTop = std::min (16000.0, 0.45 * rate);
    const auto reference = repeatsAt (delayType, referenceRate, sweepTop);
    const auto measured = repeatsAt (delayType, rate, sweepTop);
    const auto centres = bandCentres();
    for (size_t k = 0; k < reference.size(); ++k)
    {
        const auto repeat = static_cast<int> (k) + firstRepeat;
        EXPECT_NEAR (measured[k].level, reference[k].level, 1.5) << "repeat " << repeat;
        const auto loudest = *std::max_element (reference[k].bands.begin(), reference[k].bands.end());
        for (size_t b = 0; b < centres.size(); ++b)
        {
            // Bands the rate can hold whole, within 30 dB of the loudest.
            if (centres[b] * std::pow (2.0, 1.0 / 6.0) > sweepTop || reference[k].bands[b] < loudest - 30.0)
                continue;
            EXPECT_NEAR (measured[k].bands[b], reference[k].bands[b], 2.5)
                << "repeat " << repeat << ", band " << centres[b] << " Hz";
        }
    }
}

INSTANTIATE_TEST_SUITE_P (EveryRate, SampleRates,
                          ::testing::ValuesIn (
                              []
                              {
                                  std::vector<RateCase> cases;
                                  for (int type = 0; type < 4; ++type)
                                      for (double rate : {22050.0, 44100.0, 88200.0, 96000.0, 176400.0, 192000.0})
                                          cases.push_back ({type, rate});
                                  return cases;
                              }()),
                          caseName);
