/*
 * Checks the hash at three levels: Digest for hex text, Sha256 for raw bytes and HmacSha256 for
 * keyed hashes. Known answers pin the results, while adding a message in pieces and reusing a
 * finished hasher test the state kept between calls. Raw results go through HexOf so that they
 * compare with the printed digests.
 */
#include "engine/app/detail/Sha256.h"
#include "engine/app/Digest.h"

#include <gtest/gtest.h>

#include <string>

using engine::Digest;
using engine::HexOf;
using engine::HmacSha256;

namespace {

std::string Hex(const engine::Sha256Bytes& bytes) {
    return HexOf(bytes.data(), bytes.size());
}

struct Vector {
    std::string message;
    const char* digest;
};

} // namespace

// The published vectors, and messages whose padding falls on each side of a block's end.
TEST(Sha256, KnownDigests) {
    // Padding takes at least 9 bytes, a marker and an 8-byte length, in blocks of 64. So 55 bytes
    // just fit one block (55 + 9 = 64) and 56 spill into a second; 119 and 120 do the same one
    // block later.
    const Vector vectors[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
        {std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
        {std::string(63, 'x'), "75220b47218278e656f2013bb8f0c455a25eaf01e86c64924e9d48d89776d6f2"},
        {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
        {std::string(65, 'x'), "9537c5fdf120482f7d58d25e9ed583f52c02b4e304ea814db1633ad565aed7e9"},
        {std::string(119, 'x'), "000b48d4edf0fa7bee3c6236ecd2785baa5db4eeb8bb54341b029e0d9fa5fb0c"},
        {std::string(120, 'x'), "13f05a0b594787f5ecd315edc96141bd3243203d1b7d4f0836f37308b276ba98"},
    };
    for (const Vector& v : vectors) {
        EXPECT_EQ(Digest::Of(v.message), v.digest) << v.message.size() << " bytes";
        // The same bytes added in uneven pieces give the same digest.
        Digest pieces;
        // The steps run 1, 4, 13, 40, 24, 73 and so on. The remainder plus one stays between 1 and
        // 97, so the loop always advances, and pieces end at varied places within a block. substr
        // shortens the last piece to what is left. For the empty message nothing is added at all.
        for (std::size_t at = 0, step = 1; at < v.message.size(); at += step, step = step * 3 % 97 + 1)
            pieces.Add(std::string_view(v.message).substr(at, step));
        EXPECT_EQ(pieces.Hex(), v.digest) << v.message.size() << " bytes in pieces";
    }
}

TEST(Sha256, FinishStartsOver) {
    engine::Sha256 sha;
    sha.Add("something else");
    (void)sha.Finish();
    // No reset comes between the two messages: Finish itself must clear the state, or the first
    // message would leak into this digest.
    sha.Add("abc");
    EXPECT_EQ(Hex(sha.Finish()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// RFC 4231's cases, with keys shorter than, as long as and longer than a block.
TEST(Sha256, KnownHmacs) {
    // HMAC pads keys of 20 and 4 bytes with zeros to the 64-byte block, uses the 64-byte key as it
    // is, and first hashes the 131-byte key down to 32 bytes.
    const struct {
        std::string key, message;
        const char* mac;
    } cases[] = {
        {std::string(20, '\x0b'), "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {std::string(64, 'k'), "exactly a block of key",
         "d4229b87e09c5dba84a00e3679ece32b5de4bb58a64d28afe3800adb898c6920"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex(HmacSha256(c.key, c.message)), c.mac) << c.message;
}
