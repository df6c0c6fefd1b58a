/*
 * Records samples to WAV files and checks the bytes on disk, header and sound alike. The header
 * holds sizes known only once the sound has ended, so the tests go through the ways a file can
 * end: closed, destroyed, empty, at the format's limit, and cut off by the system. In those cases
 * expectWav takes the file apart and compares its sizes with the samples it should hold.
 */
#include "services/wav_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/support/temporary_path.h"

namespace sk {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Reads a number stored with its lowest byte first, going from the last byte down. For 48000 the
// bytes are 80 BB 00 00 in hexadecimal, and 187 * 256 + 128 = 48000. A read beyond the end throws,
// by at().
std::uint32_t le(const Bytes& b, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | b.at(at + i);
    return value;
}

std::string tag(const Bytes& b, std::size_t at) {
    return std::string(b.begin() + at, b.begin() + at + 4);
}

// These take in both ends of the 16-bit range and small negative values, so a wrong sign or byte
// order shows.
const std::vector<std::int16_t> kFirst = {0, 1, -1, 32767};
const std::vector<std::int16_t> kSecond = {-32768, 1234, -4321};

// The header of a finished 16-bit mono file and the samples after it.
void expectWav(const Bytes& file, int rate, const std::vector<std::int16_t>& samples) {
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    // Stops here on a wrong size, since the reads below count on a whole header. Seven samples
    // make 14 data bytes, a file of 58 bytes and a RIFF size of 50.
    ASSERT_EQ(file.size(), 44 + dataBytes);
    EXPECT_EQ(tag(file, 0), "RIFF");
    EXPECT_EQ(le(file, 4, 4), 36 + dataBytes);
    EXPECT_EQ(tag(file, 8), "WAVE");
    EXPECT_EQ(tag(file, 12), "fmt ");
    EXPECT_EQ(le(file, 16, 4), 16u);
    EXPECT_EQ(le(file, 20, 2), 1u);  // PCM
    EXPECT_EQ(le(file, 22, 2), 1u);  // mono
    EXPECT_EQ(le(file, 24, 4), static_cast<std::uint32_t>(rate));
    EXPECT_EQ(le(file, 28, 4), static_cast<std::uint32_t>(rate) * 2);
    EXPECT_EQ(le(file, 32, 2), 2u);
    EXPECT_EQ(le(file, 34, 2), 16u);
    EXPECT_EQ(tag(file, 36), "data");
    EXPECT_EQ(le(file, 40, 4), dataBytes);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The cast brings the sign back: FFFF is read as 65535 and becomes -1.
        EXPECT_EQ(static_cast<std::int16_t>(le(file, 44 + 2 * i, 2)), samples[i]) << i;
    }
}

std::vector<std::int16_t> both() {
    std::vector<std::int16_t> all = kFirst;
    all.insert(all.end(), kSecond.begin(), kSecond.end());
    return all;
}

TEST(WavFile, CloseCompletesTheHeaderAroundAllAppendedSamples) {
    const std::string path = test::temporaryPath("wav_close.wav");
    WavFile wav(path, 48000);
    wav.append(kFirst);
    // An empty part must change neither the samples nor the sizes.
    wav.append({});
    wav.append(kSecond);
    wav.close();
    expectWav(readFile(path), 48000, both());
}

TEST(WavFile, DestructorCompletesAFileNeverClosed) {
    const std::string path = test::temporaryPath("wav_destructor.wav");
    {
        // The inner block ends the object's life before the file is read; the header is completed
        // only then.
        WavFile wav(path, 22050);
        wav.append(kFirst);
        wav.append(kSecond);
    }
    expectWav(readFile(path), 22050, both());
}

TEST(WavFile, AFileWithoutSamplesIsStillValid) {
    const std::string path = test::temporaryPath("wav_empty.wav");
    WavFile(path, 48000).close();
    expectWav(readFile(path), 48000, {});
}

TEST(WavFile, AnUnwritablePathNamesThePathAndTheReason) {
    const std::string path = test::temporaryPath("no_such_directory") + "/out.wav";
    try {
        WavFile wav(path, 48000);
        FAIL() << "opened " << path;
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "cannot write " + path + ": No such file or directory");
    }
}

TEST(WavFile, AFullDiskIsReportedOnClose) {
    WavFile wav("/dev/full", 48000);
    // Four samples raise no error here, outside the try; it has to come out when closing.
    wav.append(kFirst);
    try {
        wav.close();
        FAIL() << "closed a file on a full device";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "cannot write /dev/full: No space left on device");
    }
}

TEST(WavFile, HoldsAtMostTheWholeSamplesWhoseSizesFitThirtyTwoBits) {
    // The RIFF size, all of the file but its first 8 bytes, is the largest of the sizes.
    EXPECT_EQ(kLargestWavSamples, 2147483629u);
    // 36 + 2 * 2147483629 is 4294967294, which just fits. One more sample makes 4294967296, and
    // the 64-bit sum keeps that from wrapping round to 0.
    EXPECT_LE(36 + std::uint64_t{kLargestWavSamples} * 2, 0xFFFFFFFFu);
    EXPECT_GT(36 + std::uint64_t{kLargestWavSamples + 1} * 2, 0xFFFFFFFFu);
    // About twelve and a half hours at 48,000 samples a second.
    EXPECT_NEAR(kLargestWavSamples / 48000.0 / 3600, 12.43, 0.01);
}

TEST(WavFile, AFullFileKeepsWhatFitsWithATrueHeaderAndSaysUpToWhen) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::int16_t>> appends;
        std::size_t kept;  // samples in the file
        bool full;
    };
    const std::vector<std::int16_t> four = {1, 2, 3, 4};
    const Case cases[] = {
        {"exactly full", {four, four}, 8, false},
        {"over by one", {four, four, {5}}, 8, true},
        {"over within one part", {four, {5, 6, 7, 8, 9}}, 8, true},
    };
    for (const Case& c : cases) {
        const std::string path = test::temporaryPath("full.wav");
        // Room for 8 samples at 1000 a second, so the file is full at 8 ms, the time the message
        // gives.
        WavFile wav(path, 1000, 8);
        std::string told;
        for (const auto& part : c.appends) {
            try {
                // Filling the file exactly raises nothing; only a sample too many does. A part
                // that crosses the limit is still taken as far as it fits: of 5, 6, 7, 8, 9 after
                // four samples, the first four are kept.
                wav.append(part);
            } catch (const OutputError& error) {
                told = error.what();
            }
        }
        // Once full, nothing more goes in, and nothing more is said.
        if (c.full) {
            EXPECT_NO_THROW(wav.append(four)) << c.name;
        }
        wav.close();
        std::vector<std::int16_t> expected;
        for (const auto& part : c.appends)
            expected.insert(expected.end(), part.begin(), part.end());
        // The parts are joined whole and then cut to what the file could take.
        expected.resize(c.kept);
        expectWav(readFile(path), 1000, expected);
        EXPECT_EQ(told, c.full ? path +
                                     ": the WAV format holds no more; the sound is recorded up "
                                     "to machine time 8 ms"
                               : "")
            << c.name;
    }
}

TEST(WavFile, AFileThatCannotTakeMoreIsLeftWithAHeaderTrueForWhatItHolds) {
    const std::string path = test::temporaryPath("cut.wav");
    // A limit on the file's size (an odd one, mid-sample) cuts the sound off part of the way.
    constexpr rlim_t kLimit = 44 + 2 * 1000 + 1;
    const std::vector<std::int16_t> samples(40'000, 7);
    // The size limit holds for a whole process, so a child takes it on and the test process keeps
    // its own.
    const pid_t child = ::fork();
    if (child == 0) {
        // The signal's default action would kill the child at the limit; ignored, it lets the
        // write fail with an error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{kLimit, kLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        WavFile wav(path, 48000);
        try {
            // The child leaves by _exit, which runs no destructors, so the header must already be
            // true when append throws. Exit code 0 means the expected message, 2 another message
            // and 1 no error at all.
            wav.append(samples);
        } catch (const OutputError& error) {
            ::_exit(std::string(error.what()) == "cannot write " + path + ": File too large" ? 0
                                                                                             : 2);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    Bytes file = readFile(path);
    // The limit is 44 + 2000 + 1 = 2045 bytes: the header, 1000 whole samples and one byte of the
    // next.
    ASSERT_EQ(file.size(), kLimit);
    file.pop_back();  // the half sample beyond the data
    expectWav(file, 48000, std::vector<std::int16_t>(1000, 7));
}

}  // namespace
}  // namespace sk
