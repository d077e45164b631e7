// Sounds: eleven short effects synthesised into 16-bit mono WAV files, and three pieces of
// music (menu loop, run loop, success jingle) rendered by a tiny sequencer and encoded to MP3
// with LAME (no ID3 tag, so the bytes depend on the notes alone). The loops are rendered with
// wrap-around, so a note ringing past the end sounds at the start and the loop has no seam.

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "Registry.h"

namespace assetgen {

namespace {

// render() and each effect's phase step use this rate, and registerSounds() writes it into the WAV
// header; a different value in one of those places would shift pitch and length.
constexpr int kFxRate = 22050;
constexpr int kMusicRate = 44100;

using Buffer = std::vector<float>;

// Equal temperament around A4: 69 gives 440 Hz, 81 gives 880 Hz and 60 about 261.6 Hz.
double noteHz(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Oscillators on a phase in cycles.
double sine(double p) {
    return std::sin(2 * M_PI * p);
}
// Swings between 0.6 and -0.6 rather than the full range. duty is the share of a cycle spent high.
// The phase must not be negative, since fmod keeps the sign and the comparison would then hold for
// the whole cycle.
double square(double p, double duty = 0.5) {
    return std::fmod(p, 1.0) < duty ? 0.6 : -0.6;
}
// Starts at -1, reaches 1 at half a cycle and falls back: phases 0, 0.25, 0.5 and 0.75 give -1, 0,
// 1 and 0.
double triangle(double p) {
    double f = std::fmod(p, 1.0);
    return f < 0.5 ? 4 * f - 1 : 3 - 4 * f;
}
double saw(double p) {
    return 2 * std::fmod(p, 1.0) - 1;
}

// Builds the 44-byte header and the samples byte by byte in little-endian order, so the result
// does not depend on the host's byte order.
std::vector<uint8_t> wavBytes(const Buffer& samples, int rate) {
    std::vector<uint8_t> out;
    out.reserve(44 + samples.size() * 2);
    auto tag = [&](const char* four) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(four[i]));
    };
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back((v >> (8 * i)) & 0xff);
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(v & 0xff);
        out.push_back(v >> 8);
    };
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    tag("RIFF");
    // The RIFF size leaves out its own 8 leading bytes: 44 - 8 = 36, plus the samples.
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    // Bytes per second, then bytes per sample frame, then bits per sample; all three follow from
    // 16-bit mono and must change together with the sample format.
    u32(rate * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(dataBytes);
    for (float s : samples) {
        // Clamping comes before scaling so that a loud sample flattens instead of wrapping round
        // in 16 bits. A level of 0.8 becomes 25600.
        int v = static_cast<int>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32000));
        u16(static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    return out;
}

// LAME needs this order: settings, lame_init_params, encode, flush, tag frame, close. The handle
// is a plain C pointer, so each failure path closes it before throwing.
std::vector<uint8_t> mp3Bytes(const Buffer& samples, int rate, int kbps) {
    lame_t lame = lame_init();
    lame_set_in_samplerate(lame, rate);
    // The same rate in and out keeps LAME from resampling, which it may otherwise choose to do at
    // a low bitrate.
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, kbps);
    lame_set_quality(lame, 5);
    lame_set_write_id3tag_automatic(lame, 0);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        throw std::runtime_error("LAME refused the parameters");
    }
    std::vector<short> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        pcm[i] = static_cast<short>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 30000));
    // LAME's worst case for one encode call is 1.25 times the sample count plus 7200 bytes; the
    // rest is room for the flush.
    std::vector<uint8_t> out(samples.size() * 5 / 4 + 7200 + 16384);
    int n = lame_encode_buffer(lame, pcm.data(), pcm.data(), static_cast<int>(pcm.size()),
                               out.data(), static_cast<int>(out.size()));
    if (n < 0) {
        lame_close(lame);
        throw std::runtime_error("LAME encoding failed");
    }
    // LAME holds back samples until it has whole frames, so the end of the sound comes out only
    // here, written right behind the first n bytes.
    int tail = lame_encode_flush(lame, out.data() + n, static_cast<int>(out.size()) - n);
    if (tail < 0) {
        lame_close(lame);
        throw std::runtime_error("LAME flush failed");
    }
    out.resize(n + tail);
    // The first frame is reserved for the info tag; filling it in tells decoders the
    // encoder delay and padding, so they play exactly our samples and loops stay seamless.
    std::vector<uint8_t> tag(4096);
    // Must follow the flush, when the totals that go into the tag are final, and precede
    // lame_close, which frees them.
    size_t tagBytes = lame_get_lametag_frame(lame, tag.data(), tag.size());
    lame_close(lame);
    if (tagBytes == 0 || tagBytes > out.size()) throw std::runtime_error("LAME gave no info tag");
    // Overwrites the reserved frame in place, so the length of the file stays the same.
    std::copy(tag.begin(), tag.begin() + static_cast<long>(tagBytes), out.begin());
    return out;
}

// --- effects ---------------------------------------------------------------------------

Buffer render(double seconds, const std::function<double(double t, double u)>& f) {
    // The count is truncated: 0.09 s gives 1984 samples. f is called once per sample in time
    // order, which the effects rely on when they advance a phase or a noise filter. t is in
    // seconds, u runs from 0 to just below 1.
    Buffer b(static_cast<size_t>(seconds * kFxRate));
    for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kFxRate;
        b[i] = static_cast<float>(f(t, t / seconds));
    }
    // Short fade at both ends: no clicks.
    for (size_t i = 0; i < std::min<size_t>(64, b.size()); ++i) {
        // The gain climbs from 0 over 64 samples, about 3 ms, and the mirrored line makes the very
        // last sample 0 too.
        b[i] *= i / 64.0f;
        b[b.size() - 1 - i] *= i / 64.0f;
    }
    return b;
}

// Repeatable noise: the same seed and the same sequence of calls give the same samples. white()
// and low() draw from one stream, so an added call changes all noise after it.
class Noise {
public:
    explicit Noise(uint64_t seed) : m_rand(seed) {}
    double white() { return m_rand.uniform(-1, 1); }
    // An amount of 1 passes the white noise unchanged; smaller values sound duller and quieter,
    // hence the gain above 1 in some callers. The filter state carries over between calls.
    double low(double amount) {  // one-pole low-pass
        m_low += (white() - m_low) * amount;
        return m_low;
    }

private:
    Rand m_rand;
    double m_low = 0;
};

// Notes enter one step apart and overlap while they decay. The last one sounds for step + ring:
// {88, 95} with 0.07 and 0.15 lasts 0.29 s, and 95 has 0.22 s of it.
Buffer arpeggio(const std::vector<int>& notes, double step, double ring, double (*osc)(double)) {
    double seconds = step * notes.size() + ring;
    return render(seconds, [&](double t, double) {
        double s = 0;
        for (size_t k = 0; k < notes.size(); ++k) {
            double start = k * step;
            // Before its start a note would have a negative time, and the decay below would then
            // grow instead of shrink.
            if (t < start) continue;
            double lt = t - start;
            double f = noteHz(notes[k]);
            s += (osc(f * lt) * 0.7 + sine(2 * f * lt) * 0.3) * std::exp(-lt * 5) * 0.45;
        }
        return s;
    });
}

Buffer effect(const std::string& name) {
    Noise noise(seedOf(name));
    if (name == "btn")
        return render(0.09, [&](double t, double) {
            // The phase is frequency times time, so the pitch heard is its derivative, 1500 -
            // 12000 * t: it falls from 1500 Hz to 420 Hz over 0.09 s.
            return sine((1500 - 6000 * t) * t) * std::exp(-t * 45) * 0.8 +
                   noise.white() * std::exp(-t * 400) * 0.3;
        });
    if (name == "changeroad")
        return render(0.24, [&](double, double u) {
            // The filter opens from 0.05 to 0.45 while the half sine swells from silence and back.
            return noise.low(0.05 + 0.4 * u) * std::sin(M_PI * u) * 1.6;
        });
    if (name == "impact") {
        // With a changing pitch the phase is summed sample by sample, so the wave has no jumps.
        // The reference capture is fine because render() finishes before this variable goes out of
        // scope.
        double phase = 0;
        return render(0.7, [&](double t, double u) {
            phase += (180 + 900 * u * u) / kFxRate;
            return (square(phase) * 0.5 + noise.low(0.3) * 0.6) * std::min(1.0, t * 20) *
                   (1 - u * 0.7);
        });
    }
    if (name == "hitbianbian") {
        double phase = 0;
        return render(0.4, [&](double t, double u) {
            phase += (220 - 160 * u + 30 * std::sin(t * 60)) / kFxRate;
            return (triangle(phase) * 0.6 + noise.low(0.08) * 1.2) * std::exp(-t * 6);
        });
    }
    if (name == "persondie") {
        double phase = 0;
        return render(1.3, [&](double t, double u) {
            // Four equal steps play notes 64, 62, 60 and 57; during the last, the pitch also
            // slides down by up to a quarter.
            int stepIdx = std::min(3, static_cast<int>(u * 4));
            double f = noteHz(64 - stepIdx * 2 - (stepIdx == 3 ? 1 : 0)) *
                       (1 - (stepIdx == 3 ? 0.25 * (u - 0.75) * 4 : 0));
            phase += f * (1 + 0.02 * std::sin(t * 36)) / kFxRate;
            return square(phase, 0.35) * 0.5 * (1 - u * 0.6);
        });
    }
    if (name == "fuhuo") return arpeggio({60, 64, 67, 72, 76, 79, 84}, 0.08, 0.5, triangle);
    if (name == "eatgutou") return arpeggio({88, 95}, 0.07, 0.15, sine);
    if (name == "upsuccess") return arpeggio({72, 76, 79, 84, 88}, 0.1, 0.6, triangle);
    if (name == "pighitfly") {
        double phase = 0;
        return render(0.45, [&](double t, double u) {
            // Both halves meet at 580 Hz when u is 0.4, then the pitch sinks to 400 Hz.
            double f = u < 0.4 ? 300 + 700 * u : 580 - 300 * (u - 0.4);
            phase += f / kFxRate;
            double oink = square(phase, 0.3) * (0.6 + 0.4 * sine(t * 30));
            return oink * std::exp(-t * 3) * 0.6 + noise.white() * std::exp(-t * 60) * 0.5;
        });
    }
    if (name == "pigmove") {
        double phase = 0;
        return render(0.55, [&](double t, double) {
            phase += (110 + 20 * std::sin(t * 14)) / kFxRate;
            double pulse = 0.5 + 0.5 * sine(t * 9);
            return (saw(phase) * 0.5 + noise.low(0.1) * 0.5) * pulse * std::exp(-t * 2);
        });
    }
    if (name == "bossfanu") {
        double phase = 0;
        return render(1.3, [&](double t, double u) {
            phase += (85 + 25 * std::sin(t * 22) - 20 * u) / kFxRate;
            double env = std::min(1.0, t * 6) * (1 - u);
            // phase is left unwrapped on purpose of the second saw: at 1.5 times the speed it
            // would jump if phase were reset at each whole cycle.
            return (saw(phase) * 0.6 + saw(phase * 1.5) * 0.25 + noise.low(0.15) * 0.5) * env;
        });
    }
    throw std::runtime_error("unknown effect " + name);
}

// Every effect peaks at the same level: no clipping, no effect much louder than another.
Buffer normalised(Buffer b, float peakTarget = 0.8f) {
    float peak = 0;
    for (float v : b)
        peak = std::max(peak, std::abs(v));
    // A silent buffer stays as it is, which avoids dividing by zero.
    if (peak > 0)
        for (float& v : b)
            v *= peakTarget / peak;
    return b;
}

// --- music -----------------------------------------------------------------------------

struct Note {
    double beat;    // start, in beats
    // For the drum voices this only affects how long the sample is computed, as their decay is
    // built into the sound.
    double length;  // in beats
    int midi;
    int voice;  // 0 lead, 1 bass, 2 pad, 3 kick, 4 snare, 5 hat
    double volume;
};

// Renders the notes; with loop set, time wraps so the end flows into the start.
Buffer renderSong(const std::vector<Note>& notes, double bpm, double beats, bool loop) {
    const double spb = 60.0 / bpm;
    // Without a loop, 1.2 s are added so that the last notes can ring out.
    const double total = beats * spb + (loop ? 0 : 1.2);
    Buffer out(static_cast<size_t>(total * kMusicRate), 0.0f);
    // One noise stream serves all drum notes in list order, so reordering or adding drum notes
    // changes the sound of later ones.
    Noise noise(seedOf("drums"));
    for (const Note& n : notes) {
        const double start = n.beat * spb, len = n.length * spb;
        const double ring = n.voice >= 3 ? 0.25 : n.voice == 2 ? 0.5 : 0.18;
        const size_t first = static_cast<size_t>(start * kMusicRate);
        const size_t count = static_cast<size_t>((len + ring) * kMusicRate);
        const double f = noteHz(n.midi);
        for (size_t i = 0; i < count; ++i) {
            double t = static_cast<double>(i) / kMusicRate;
            // A 5 ms attack, then full level until len, then an exponential release. After 0.18 s
            // of release about 4% is left, and the pad gets 0.5 s to fade further.
            double env = t < len ? std::min(1.0, t * 200) : std::exp(-(t - len) * 18);
            double s = 0;
            switch (n.voice) {
                case 0:
                    s = (square(f * t, 0.25) * 0.5 + triangle(f * t) * 0.5) * std::exp(-t * 1.5);
                    break;
                case 1:
                    s = triangle(f * t) * 0.9;
                    break;
                case 2:
                    // The second sine is 0.5% sharp, which makes a slow beating: about 2 Hz on a
                    // 440 Hz note.
                    s = (sine(f * t) + sine(f * 1.005 * t) * 0.6) * 0.35;
                    break;
                case 3:
                    s = sine((60 + 120 * std::exp(-t * 30)) * t) * std::exp(-t * 12) * 1.2;
                    // The decay is already in the formula above; the common envelope would soften
                    // the hit and cut it short after len.
                    env = 1;
                    break;
                case 4:
                    s = noise.white() * std::exp(-t * 22) * 0.6 +
                        sine(190 * t) * std::exp(-t * 30) * 0.3;
                    env = 1;
                    break;
                default:
                    s = noise.white() * std::exp(-t * 80) * 0.25;
                    env = 1;
                    break;
            }
            size_t idx = first + i;
            if (idx >= out.size()) {
                if (!loop) break;
                // The remainder puts a tail at the start of the loop, even if it is longer than
                // the whole song.
                idx %= out.size();
            }
            out[idx] += static_cast<float>(s * env * n.volume);
        }
    }
    float peak = 0;
    for (float s : out)
        peak = std::max(peak, std::abs(s));
    // Scaling waits until all notes and wrapped tails are mixed, so note volumes matter only
    // relative to each other.
    if (peak > 0)
        for (float& s : out)
            s *= 0.85f / peak;
    return out;
}

void drums(std::vector<Note>& notes, int bars, bool busy) {
    for (int bar = 0; bar < bars; ++bar)
        for (int beat = 0; beat < 4; ++beat) {
            double b = bar * 4 + beat;
            // Kick on beats 0 and 2, with a softer one on 1 and 3 when busy; the snare takes 1 and
            // 3, the hat each half beat.
            if (beat % 2 == 0 || busy) notes.push_back({b, 0.1, 0, 3, beat % 2 == 0 ? 0.9 : 0.5});
            if (beat % 2 == 1) notes.push_back({b, 0.1, 0, 4, 0.7});
            for (int half = 0; half < 2; ++half)
                notes.push_back({b + half * 0.5, 0.05, 0, 5, 0.6});
        }
}

// Chords as root notes with a major/minor third.
struct Chord {
    int root;
    bool minor;
};

void harmony(std::vector<Note>& notes, const std::vector<Chord>& prog, int bars, bool eighths) {
    for (int bar = 0; bar < bars; ++bar) {
        // One chord per bar, starting over when the progression ends; prog must not be empty.
        const Chord& c = prog[bar % prog.size()];
        int third = c.root + (c.minor ? 3 : 4), fifth = c.root + 7;
        // The two additions of 12 put the pad two octaves above the root: root 48, major, gives
        // 72, 76 and 79.
        for (int m : {c.root + 12, third + 12, fifth + 12})
            notes.push_back({bar * 4.0, 3.8, m + 12, 2, 0.3});
        for (int k = 0; k < (eighths ? 8 : 4); ++k) {
            double step = eighths ? 0.5 : 1.0;
            // The third of each four bass notes is the fifth of the chord: once a bar in quarters,
            // twice in eighths.
            int m = (k % 4 == 2) ? fifth : c.root;
            notes.push_back({bar * 4 + k * step, step * 0.8, m, 1, 0.8});
        }
    }
}

void melody(std::vector<Note>& notes, const std::vector<Chord>& prog, int bars, uint64_t seed,
            double density) {
    Rand rnd(seed);
    // Phrases repeat every 4 bars with a changed ending, like a real tune.
    std::vector<std::vector<std::pair<double, int>>> phrase(4);
    // The random draw comes before the test for beat 0, so it is used up there too. Beat 0 gets a
    // note in any case, so no phrase is empty.
    for (int bar = 0; bar < 4; ++bar)
        for (double b = 0; b < 4; b += 0.5)
            if (rnd.uniform() < density || b == 0) phrase[bar].push_back({b, rnd.range(0, 4)});
    const int scaleSteps[5] = {0, 2, 4, 7, 9};
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& c = prog[bar % prog.size()];
        const auto& ph = phrase[bar % 4];
        for (size_t k = 0; k < ph.size(); ++k) {
            double next = k + 1 < ph.size() ? ph[k + 1].first : 4.0;
            int degree = ph[k].second;
            // In bars 4 to 7 of each eight, the last note moves two degrees on, wrapping round:
            // degree 4 becomes 1.
            if (bar % 8 >= 4 && k + 1 == ph.size()) degree = (degree + 2) % 5;
            // Root 45, minor, degree 2 gives 72 + 9 + 4 - 1 = 84, the minor third. Root 43 with
            // degree 4 gives 88, which the next line drops an octave to 76.
            int m = 72 + (c.root % 12) + scaleSteps[degree] - (c.minor && degree == 2 ? 1 : 0);
            if (m > 86) m -= 12;
            notes.push_back(
                {bar * 4 + ph[k].first, std::min(1.0, next - ph[k].first) * 0.9, m, 0, 0.55});
        }
    }
}

Buffer menuMusic() {  // 120 bpm, 16 bars = 32 s, bright major loop
    const std::vector<Chord> prog = {{48, false}, {45, true}, {41, false}, {43, false}};
    std::vector<Note> notes;
    drums(notes, 16, false);
    harmony(notes, prog, 16, false);
    melody(notes, prog, 16, seedOf("menu"), 0.45);
    // The 64 beats are the 16 bars above times 4; the two must agree or the loop point leaves the
    // bar line.
    return renderSong(notes, 120, 64, true);
}

Buffer runMusic() {  // 150 bpm, 16 bars = 25.6 s, driving minor loop
    const std::vector<Chord> prog = {{45, true}, {41, false}, {48, false}, {43, false}};
    std::vector<Note> notes;
    drums(notes, 16, true);
    harmony(notes, prog, 16, true);
    melody(notes, prog, 16, seedOf("run"), 0.6);
    return renderSong(notes, 150, 64, true);
}

Buffer successJingle() {
    std::vector<Note> notes;
    const int line[] = {72, 76, 79, 84};
    // Three short notes lead to a long one on beat 1.5, where the chord, bass and drums below also
    // enter.
    for (int k = 0; k < 4; ++k)
        notes.push_back({k * 0.5, k == 3 ? 2.0 : 0.45, line[k], 0, 0.7});
    for (int m : {60, 64, 67})
        notes.push_back({1.5, 2.0, m, 2, 0.5});
    notes.push_back({1.5, 2.0, 48, 1, 0.8});
    notes.push_back({1.5, 0.1, 0, 3, 1.0});
    notes.push_back({1.5, 0.1, 0, 4, 0.6});
    return renderSong(notes, 140, 4, false);
}

}  // namespace

// Only queues the work: synthesis and encoding run when a job is called, and so do their
// exceptions.
void registerSounds(std::vector<Job>& jobs) {
    jobs.push_back({"Music/ui.mp3", [](Sink& s) {
                        s.putBytes("Music/ui.mp3", mp3Bytes(menuMusic(), kMusicRate, 96));
                    }});
    jobs.push_back({"Music/game.mp3", [](Sink& s) {
                        s.putBytes("Music/game.mp3", mp3Bytes(runMusic(), kMusicRate, 96));
                    }});
    jobs.push_back({"Music/success.mp3", [](Sink& s) {
                        s.putBytes("Music/success.mp3", mp3Bytes(successJingle(), kMusicRate, 96));
                    }});
    for (const char* name : {"btn", "changeroad", "impact", "hitbianbian", "persondie", "fuhuo",
                             "eatgutou", "upsuccess", "pighitfly", "pigmove", "bossfanu"}) {
        // The job runs after this loop has moved on, so it captures its own copy of the name. The
        // name also selects the branch in effect() and seeds its noise.
        std::string n = name;
        jobs.push_back({"Music/" + n + ".wav", [n](Sink& s) {
                            s.putBytes("Music/" + n + ".wav",
                                       wavBytes(normalised(effect(n)), kFxRate));
                        }});
    }
}

}  // namespace assetgen
