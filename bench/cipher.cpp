// The value cipher and MD5 against OpenSSL doing the same work in the same run.
// Cipher: 100,000 values, one call each, with a fresh key schedule per value (as the game's
// setDataAsCiphertext does) against EVP AES-128-ECB with a new context and key set-up per
// value. MD5: one 64-byte message per call. Read the ratios from the counters
// ("ns_per_value", "ns_per_message") of the pairs printed next to each other, or from the
// last line, which prints every ratio with its two anchors.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "RatioMain.h"
#include "frame/GameConfig.h"
#include "persistence/DataHide.h"
#include "persistence/MD5.h"

namespace {

constexpr int kValues = 100000;

const std::vector<std::string>& values() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> out;
        out.reserve(kValues);
        for (int i = 0; i < kValues; ++i)
            out.push_back(std::to_string(i * 7919LL % 1000003));
        return out;
    }();
    return list;
}

std::string toUpperHex(const unsigned char* data, int size) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string hex(static_cast<std::size_t>(size) * 2, '0');
    for (int i = 0; i < size; ++i) {
        hex[2 * i] = kHex[data[i] >> 4];
        hex[2 * i + 1] = kHex[data[i] & 0x0f];
    }
    return hex;
}

void BM_CipherOurs(benchmark::State& state) {
    DataHide* hide = DataHide::getInstance();
    const auto& list = values();
    for (auto _ : state) {
        for (const auto& value : list) {
            std::string hex = hide->setDataAsCiphertext(value);
            benchmark::DoNotOptimize(hex);
        }
    }
    state.counters["ns_per_value"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kValues,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The same per-value work through OpenSSL: block built the same way, a new context and key
// set-up for every value, 32 hexadecimal digits out.
void BM_CipherOpenssl(benchmark::State& state) {
    const std::string& key = GameConfig::getInstance().cipherKey;
    unsigned char keyBytes[16] = {};
    std::memcpy(keyBytes, key.data(), key.size() < 16 ? key.size() : 16);
    const auto& list = values();
    for (auto _ : state) {
        for (const auto& value : list) {
            unsigned char block[16] = {};
            std::memcpy(block, value.data(), value.size() < 16 ? value.size() : 16);
            unsigned char out[32];
            int outLength = 0;
            EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
            EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, keyBytes, nullptr);
            EVP_CIPHER_CTX_set_padding(ctx, 0);
            EVP_EncryptUpdate(ctx, out, &outLength, block, 16);
            int finalLength = 0;
            EVP_EncryptFinal_ex(ctx, out + outLength, &finalLength);
            EVP_CIPHER_CTX_free(ctx);
            std::string hex = toUpperHex(out, 16);
            benchmark::DoNotOptimize(hex);
        }
    }
    state.counters["ns_per_value"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kValues,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::array<unsigned char, 64> message() {
    std::array<unsigned char, 64> bytes{};
    for (int i = 0; i < 64; ++i)
        bytes[i] = static_cast<unsigned char>(i * 31 + 7);
    return bytes;
}

void BM_Md5Ours(benchmark::State& state) {
    auto bytes = message();
    for (auto _ : state) {
        auto digest = MD5::digest(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(digest);
        bytes[0] = digest[0];
    }
    state.counters["ns_per_message"] =
        benchmark::Counter(static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Md5Openssl(benchmark::State& state) {
    auto bytes = message();
    const EVP_MD* md5 = EVP_md5();
    for (auto _ : state) {
        std::array<unsigned char, 16> digest{};
        unsigned int size = 0;
        EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, md5, nullptr);
        benchmark::DoNotOptimize(digest);
        bytes[0] = digest[0];
    }
    state.counters["ns_per_message"] =
        benchmark::Counter(static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// OpenSSL at its fastest: the digest fetched once and one context reused for every message.
void BM_Md5OpensslReusedContext(benchmark::State& state) {
    auto bytes = message();
    EVP_MD* md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    for (auto _ : state) {
        std::array<unsigned char, 16> digest{};
        unsigned int size = 0;
        EVP_DigestInit_ex(ctx, md5, nullptr);
        EVP_DigestUpdate(ctx, bytes.data(), bytes.size());
        EVP_DigestFinal_ex(ctx, digest.data(), &size);
        benchmark::DoNotOptimize(digest);
        bytes[0] = digest[0];
    }
    EVP_MD_CTX_free(ctx);
    EVP_MD_free(md5);
    state.counters["ns_per_message"] =
        benchmark::Counter(static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_CipherOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CipherOpenssl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Md5Ours);
BENCHMARK(BM_Md5Openssl);
BENCHMARK(BM_Md5OpensslReusedContext);
int main(int argc, char** argv) {
    return bench::runWithRatioLine(argc, argv, [](const bench::KeepingReporter& reporter) {
        // The counters are seconds per item (inverted rates); the line shows nanoseconds.
        auto ns = [&](const char* benchmark, const char* counter) {
            return reporter.counter(benchmark, counter) * 1e9;
        };
        return bench::ratioText("cipher ours/OpenSSL", ns("BM_CipherOurs", "ns_per_value"),
                                ns("BM_CipherOpenssl", "ns_per_value"), "ns per value") +
               "; " +
               bench::ratioText("MD5 ours/OpenSSL", ns("BM_Md5Ours", "ns_per_message"),
                                ns("BM_Md5Openssl", "ns_per_message"), "ns per message") +
               "; " +
               bench::ratioText(
                   "MD5 ours/OpenSSL reused context", ns("BM_Md5Ours", "ns_per_message"),
                   ns("BM_Md5OpensslReusedContext", "ns_per_message"), "ns per message");
    });
}
