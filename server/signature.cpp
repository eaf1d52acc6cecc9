/*
 * Hashes with SHA-1 through OpenSSL, checks a submission's signature against the digest of its
 * text and key, and makes random keys. Hashing goes through one helper that takes its input in
 * parts, so text and key are digested as if joined, without a joined string. A failure inside
 * OpenSSL throws, so false from a comparison means a mismatch.
 */
#include "signature.hpp"

#include <array>
#include <initializer_list>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace leaderboard {

namespace {

constexpr std::size_t sha1_bytes = 20;

std::string to_hex(const unsigned char* bytes, std::size_t size) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out(size * 2, '0');
  for (std::size_t i = 0; i < size; ++i) {
    // The high half of the byte comes first: 0x3f becomes '3', then 'f'.
    out[2 * i] = digits[bytes[i] >> 4];
    out[2 * i + 1] = digits[bytes[i] & 0x0f];
  }
  return out;
}

// SHA-1 over the parts, one after the other, into digest (20 bytes).
void sha1_of(std::initializer_list<std::string_view> parts, unsigned char* digest) {
  // The digest is looked up once and each thread keeps its context: a lookup and a fresh context
  // per call cost more than hashing the few bytes a submission signs.
  static EVP_MD* const sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
  thread_local const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(),
                                                                                 &EVP_MD_CTX_free);
  unsigned int size = 0;
  // Init also restarts a context this thread has used before, so nothing of an earlier input,
  // finished or failed, gets into this digest.
  bool ok = sha1 != nullptr && ctx && EVP_DigestInit_ex2(ctx.get(), sha1, nullptr) == 1;
  for (const auto part : parts)
    ok = ok && EVP_DigestUpdate(ctx.get(), part.data(), part.size()) == 1;
  if (!ok || EVP_DigestFinal_ex(ctx.get(), digest, &size) != 1 || size != sha1_bytes)
    throw std::runtime_error("SHA-1 digest failed");
}

}  // namespace

std::string sha1_hex(std::string_view text) {
  std::array<unsigned char, sha1_bytes> digest{};
  sha1_of({text}, digest.data());
  return to_hex(digest.data(), digest.size());
}

bool signature_matches(std::string_view text, std::string_view key, std::string_view hash) {
  // The comparison below reads 40 characters of hash, so a shorter one has to be turned away here.
  if (hash.size() != 2 * sha1_bytes) return false;
  std::array<unsigned char, sha1_bytes> digest{};
  sha1_of({text, key}, digest.data());
  static constexpr char digits[] = "0123456789abcdef";
  std::array<char, 2 * sha1_bytes> expected{};
  for (std::size_t i = 0; i < sha1_bytes; ++i) {
    expected[2 * i] = digits[digest[i] >> 4];
    expected[2 * i + 1] = digits[digest[i] & 0x0f];
  }
  return CRYPTO_memcmp(expected.data(), hash.data(), expected.size()) == 0;
}

bool constant_time_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string random_key_hex() {
  std::array<unsigned char, 16> bytes{};
  // Without this check a failed draw would hand out the zero-filled array as a key.
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw std::runtime_error("no random bytes for a signing key");
  }
  return to_hex(bytes.data(), bytes.size());
}

}  // namespace leaderboard
