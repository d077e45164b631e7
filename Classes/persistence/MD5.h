#pragma once
// MD5 message digest (RFC 1321), used for the score signature: the game signs its score
// uploads and the game server checks them. Stateless: every call hashes one whole buffer.
// Callers own nothing; it runs wherever it is called (the score upload, the server's
// request handlers). The source depends only on the standard library so that the game
// server can compile it as is.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

class MD5 {
public:
    // The 16-byte digest of `size` bytes at `data` (data may be null when size is 0).
    static std::array<unsigned char, 16> digest(const void* data, std::size_t size);
    // The digest of `text` as 32 lowercase hexadecimal characters.
    static std::string hexDigest(std::string_view text);
};
