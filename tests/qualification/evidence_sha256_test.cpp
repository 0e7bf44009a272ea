// The evidence's SHA-256 against the standard's test vectors and the lengths around the padding
// boundary, fed whole and in pieces of every size, and its hexadecimal texts.
#include <gtest/gtest.h>

#include <string>

#include "qualification/evidence/JrwSdqSha256.h"

namespace {

// Hashes the message in updates of at most `piece` bytes, the last one shorter when the length is
// not a multiple of it. An empty message makes no update call at all, so Final alone must give the
// empty message's digest. The text is 64 lowercase hex characters plus the terminator.
std::string hex_of(const std::string& message, std::size_t piece) {
    S_JrwSdqSha256 context;
    jrwSdqShaInit(&context);
    for (std::size_t at = 0; at < message.size(); at += piece) {
        jrwSdqShaUpdate(&context, message.data() + at, std::min(piece, message.size() - at));
    }
    uint8_t digest[JRW_SDQ_SHA256_DIGEST_BYTES];
    jrwSdqShaFinal(&context, digest);
    char text[JRW_SDQ_SHA256_TEXT_BYTES];
    jrwSdqUsbHex(digest, text);
    return text;
}

struct Vector {
    const char* name;
    std::string message;
    const char* digest;
};

const Vector kVectors[] = {
    {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"million a", std::string(1000000, 'a'),
     "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    // The length just fits the last block (55), needs a block more (56), and a whole block (64).
    {"55 a", std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
    {"56 a", std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
    {"63 a", std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
    {"64 a", std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
};

TEST(EvidenceSha256, StandardVectorsWholeAndInPieces) {
    for (const Vector& v : kVectors) {
        SCOPED_TRACE(v.name);
        EXPECT_EQ(v.digest, hex_of(v.message, v.message.empty() ? 1 : v.message.size()));
        // The piece sizes straddle the 64-byte block: 63 leaves it one byte short, 64 fills it, 65
        // spills one byte over, and 512 is longer than every short message, so that message goes
        // in as a single update.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{63}, std::size_t{64},
                                        std::size_t{65}, std::size_t{512}}) {
            EXPECT_EQ(v.digest, hex_of(v.message, piece)) << "pieces of " << piece;
        }
    }
}

TEST(EvidenceSha256, RotateAndTexts) {
    // The rotation is to the right: bit 0 of 1 becomes bit 31, and rotating 0x12345678 by 4 moves
    // its low nibble 8 to the top. A count of 0 returns the value unchanged.
    EXPECT_EQ(0x80000000u, jrwSdqShaRotate(1u, 1));
    EXPECT_EQ(0x12345678u, jrwSdqShaRotate(0x12345678u, 0));
    EXPECT_EQ(0x81234567u, jrwSdqShaRotate(0x12345678u, 4));
    uint8_t cid[16];
    for (int i = 0; i < 16; ++i) {
        // Bytes run 0x0A, 0x19 and so on up to 0x0F*15+0x0A = 0xEB. The raw CID text is 32
        // uppercase hex digits in byte order, high nibble first, and takes 33 bytes with its
        // terminator.
        cid[i] = static_cast<uint8_t>(0x0F * i + 0x0A);
    }
    char text[33];
    jrwSdqUsbRawCid(cid, text);
    EXPECT_STREQ("0A192837465564738291A0AFBECDDCEB", text);
}

} // namespace
