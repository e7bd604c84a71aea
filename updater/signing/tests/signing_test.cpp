/*
 * Tests the signing code end to end. It covers Ed25519 against fixed known answers and fresh keys,
 * hex conversion, the SHA-256 hasher and the signed message's layout. It also covers signature
 * file formatting and parsing, the install decision for each pairing of policy and found
 * signature, and writing and reading key files in a temporary folder. Most refusals are checked by
 * finding an expected substring in the exception's message, so rewording a message can break these
 * tests.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "signing/ed25519.h"
#include "signing/file_signature.h"
#include "signing/key_files.h"
#include "signing/signature_check.h"
#include "signing/signature_file.h"
#include "signing/signed_message.h"

namespace torvik::signing {
namespace {

// Sizes the vector at half the text's length. A failed parse is recorded as a test failure instead
// of throwing, so a malformed table entry shows up as a failed expectation.
std::vector<uint8_t> Bytes(std::string_view hex)
{
    std::vector<uint8_t> bytes(hex.size() / 2);
    EXPECT_TRUE(FromHex(hex, bytes));
    return bytes;
}

// One known-answer row, all four fields as hex text; an empty message field gives an empty
// message.
struct KnownAnswer {
    const char* secret;
    const char* publicKey;
    const char* message;
    const char* signature;
};

// RFC 8032, section 7.1: TEST 1, 2, 3 and SHA(abc).
const KnownAnswer kKnownAnswers[] = {
    {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
     "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe246"
     "5"
     "5141438e7a100b"},
    {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
     "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aee"
     "b00d291612bb0c00"},
    {"c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
     "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28d"
     "c027beceea1ec40a"},
    {"833fe62409237b9d62ec77587520911e9a759cec1d19755b7da901b96dca3d42",
     "ec172b93ad5e563bf4932c70e1245034c35467ef2efd4d64ebf819683467e2bf",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2"
     "a"
     "9ac94fa54ca49f",
     "dc2a4459e7369633a52b1bf277839a00201009a3efbf3ecb69bea2186c26b58909351fc9ac90b3ecfdfbc7c66431e0303dca179c138ac17ad"
     "9"
     "bef1177331a704"},
};

TEST(Ed25519, KnownAnswersGiveTheKeyAndSignatureAndVerify)
{
    for (const KnownAnswer& answer : kKnownAnswers) {
        SCOPED_TRACE(answer.publicKey);
        // The optionals are dereferenced unchecked, so the table's key fields must be valid hex of
        // the right length.
        const PrivateKey secret = *ArrayFromHex<32>(answer.secret);
        const PublicKey publicKey = *ArrayFromHex<32>(answer.publicKey);
        const std::vector<uint8_t> message = Bytes(answer.message);
        EXPECT_EQ(ToHex(PublicKeyOf(secret)), answer.publicKey);
        const Signature signature = Sign(secret, message);
        // Ed25519 signing here is deterministic, so the exact signature bytes can be compared, not
        // just verified.
        EXPECT_EQ(ToHex(signature), answer.signature);
        EXPECT_TRUE(Verify(publicKey, message, signature));

        // Flipping the lowest bit of the last signature byte must make verification fail. So must
        // appending one zero byte to the message.
        Signature flipped = signature;
        flipped[signature.size() - 1] ^= 0x01;
        EXPECT_FALSE(Verify(publicKey, message, flipped));
        std::vector<uint8_t> longer = message;
        longer.push_back(0);
        EXPECT_FALSE(Verify(publicKey, longer, signature));
    }
}

TEST(Ed25519, FreshKeysDifferAndSignForThemselvesOnly)
{
    const PrivateKey first = NewPrivateKey();
    const PrivateKey second = NewPrivateKey();
    // Two random 32-byte seeds are equal with negligible probability, so this catches a random
    // source that returns a constant.
    EXPECT_NE(first, second);
    const std::vector<uint8_t> message = {'V', 'e', 'n', 'd', 'a', 's'};
    const Signature signature = Sign(first, message);
    EXPECT_TRUE(Verify(PublicKeyOf(first), message, signature));
    // The second key's public half must not accept the first key's signature.
    EXPECT_FALSE(Verify(PublicKeyOf(second), message, signature));
}

TEST(Hex, RefusesWrongLengthsAndDigits)
{
    std::array<uint8_t, 2> out{};
    EXPECT_TRUE(FromHex("aB0f", out));
    // Mixed case parses: "aB" gives 0xab.
    EXPECT_EQ(out[0], 0xab);
    EXPECT_EQ(out[1], 0x0f);
    // Each text either has the wrong length for two bytes or contains a character that is not a
    // hexadecimal digit.
    for (const char* text : {"", "ab0", "ab0f0", "ab0g", " b0f", "ab\x00f"}) {
        EXPECT_FALSE(FromHex(text, out)) << text;
    }
}

// Digest of the whole string fed through a single Update call.
ContentDigest DigestOf(std::string_view contents)
{
    ContentHasher hasher;
    hasher.Update(contents.data(), contents.size());
    return hasher.Finish();
}

TEST(SignedMessage, DigestIsSha256OfTheBytesFedInAnyPieces)
{
    // SHA-256("abc"), FIPS 180-2.
    EXPECT_EQ(ToHex(DigestOf("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Feeding "a" and then "bc" must equal feeding "abc" at once, since the hasher keeps state
    // across Update calls.
    ContentHasher pieces;
    pieces.Update("a", 1);
    pieces.Update("bc", 2);
    EXPECT_EQ(pieces.Finish(), DigestOf("abc"));
}

TEST(SignedMessage, NameVersionAndContentsEachChangeTheMessage)
{
    const ContentDigest digest = DigestOf("contents");
    // Each of the three following messages changes exactly one input against this one.
    const std::vector<uint8_t> message = SignedMessage("Vendas.exe", "01.000.00002", digest);
    EXPECT_NE(message, SignedMessage("Vendas.ex", "01.000.00002", digest));
    EXPECT_NE(message, SignedMessage("Vendas.exe", "01.000.00001", digest));
    EXPECT_NE(message, SignedMessage("Vendas.exe", "01.000.00002", DigestOf("contentz")));
    // The lengths keep a name and a version from trading bytes.
    EXPECT_NE(SignedMessage("ab", "c", digest), SignedMessage("a", "bc", digest));
    // 29 label bytes, 4 length bytes and the 10 of "Vendas.exe", 4 length bytes and the 12 of
    // "01.000.00002", then the 32-byte digest: 91 in all.
    EXPECT_EQ(message.size(), 29u + 4 + 10 + 4 + 12 + 32);
}

TEST(SignatureFile, FormatsAndParsesBack)
{
    // Only the first and last signature bytes are set, enough to show that byte order survives the
    // round trip.
    SignatureFile file{"Relatorios\\vendas.rpt", "01.002.00003", {}};
    file.signature[0] = 0xab;
    file.signature[63] = 0x01;
    const std::string text = FormatSignatureFile(file);
    const SignatureFile parsed = ParseSignatureFile(text);
    EXPECT_EQ(parsed.component, file.component);
    EXPECT_EQ(parsed.version, file.version);
    EXPECT_EQ(parsed.signature, file.signature);

    // CR LF, blanks around keys and values, keys in another order, blank lines.
    const std::string hex = ToHex(file.signature);
    // The loose text also ends without a newline on its last line, which the parser accepts.
    const SignatureFile loose = ParseSignatureFile("torvik-signature 1\r\n\r\n ed25519 =\t" + hex +
                                                   " \r\nversion=01.002.00003\r\ncomponent = Relatorios\\vendas.rpt");
    EXPECT_EQ(loose.component, file.component);
    EXPECT_EQ(loose.signature, file.signature);
}

TEST(SignatureFile, RefusesMalformedTextNamingTheFault)
{
    // A well-formed 128-digit signature, so each case below breaks only the thing it names.
    const std::string hex(128, 'a');
    const std::string head = "torvik-signature 1\n";
    const std::string good = "component = x\nversion = 1\ned25519 = " + hex + "\n";
    const struct {
        std::string text;
        const char* fault;
    } cases[] = {
        {"", "empty"},
        {"torvik-signature 2\n" + good, "line 1: not a signature file"},
        {head + "component = x\nversion = 1\n", "no \"ed25519\" line"},
        {head + "version = 1\ned25519 = " + hex, "no \"component\" line"},
        {head + good + "component = y\n", "line 5: \"component\" given twice"},
        {head + good + "ed25519 = " + hex + "\n", "line 5: \"ed25519\" given twice"},
        {head + "component x\n" + good, "line 2: no \"=\""},
        {head + "key = 1\n" + good, "line 2: unknown key \"key\""},
        {head + "component = x\nversion = 1\ned25519 = " + hex.substr(2), "line 4: the signature is not 128"},
        {head + "component = x\nversion = 1\ned25519 = " + hex + "00", "line 4: the signature is not 128"},
        {head + "component = x\nversion = 1\ned25519 = " + std::string(127, 'a') + "g", "line 4: the signature"},
        {head + std::string("component = a\0b\n", 16) + "version = 1\ned25519 = " + hex, "line 2: control character"},
        {head + good + std::string(kMaxSignatureFileSize, ' '), "longer than 4096 bytes"},
    };
    // A parse that succeeds is itself a failure; a thrown error must contain the expected text.
    for (const auto& test : cases) {
        try {
            ParseSignatureFile(test.text);
            ADD_FAILURE() << "accepted: " << test.text;
        } catch (const SignatureFileError& error) {
            EXPECT_NE(std::string(error.what()).find(test.fault), std::string::npos)
                << error.what() << " / expected " << test.fault;
        }
    }
}

// Each test gets a fresh key and a fixed digest used as the installed component's contents.
class SignatureCheckTest : public ::testing::Test {
protected:
    const PrivateKey key_ = NewPrivateKey();
    const ContentDigest digest_ = DigestOf("the component's bytes");

    // Builds what a source would report: the file's name and version are signed and also written
    // into it, then parsed back through FromFileText.
    FoundSignature SignedFor(const std::string& name, const std::string& version, const ContentDigest& digest) const
    {
        const SignatureFile file{name, version, Sign(key_, SignedMessage(name, version, digest))};
        return FoundSignature::FromFileText(FormatSignatureFile(file), name + ".sig");
    }

    // "" when the component may be installed, otherwise the refusal's message.
    std::string Decide(const SignaturePolicy& policy, const FoundSignature& found) const
    {
        try {
            // Every decision is for Vendas.exe 01.000.00002 with digest_, so the cases vary only
            // the policy and the found signature.
            CheckComponentSignature(policy, "Vendas.exe", "01.000.00002", digest_, found);
            return "";
        } catch (const SignatureRefused& refused) {
            return refused.what();
        }
    }
};

TEST_F(SignatureCheckTest, DecidesByKeySwitchAndSignature)
{
    // noKey has no public key, so Checks() is false. otherKey belongs to a key that signed nothing
    // here.
    const SignaturePolicy noKey{};
    const SignaturePolicy optional{PublicKeyOf(key_), false};
    const SignaturePolicy required{PublicKeyOf(key_), true};
    const SignaturePolicy otherKey{PublicKeyOf(NewPrivateKey()), false};
    const FoundSignature good = SignedFor("Vendas.exe", "01.000.00002", digest_);
    const FoundSignature missing = FoundSignature::Missing("no file \"Vendas.exe.sig\"");
    const FoundSignature garbage = FoundSignature::FromFileText("MZ\x90", "Vendas.exe.sig");

    // policy is a reference to the policies above, which outlive the table.
    const struct {
        const char* what;
        const SignaturePolicy& policy;
        FoundSignature found;
        const char* refusal;  // "" when installed
    } cases[] = {
        {"no key: nothing checked", noKey, garbage, ""},
        {"good signature", required, good, ""},
        {"good signature, switch off", optional, good, ""},
        {"missing, switch off", optional, missing, ""},
        {"missing, switch on", required, missing, "has no signature (no file \"Vendas.exe.sig\")"},
        {"unreadable file, switch off", optional, garbage, "\"Vendas.exe.sig\" cannot be read: line 1"},
        {"another key", otherKey, good, "does not match the file"},
        {"altered contents", optional, SignedFor("Vendas.exe", "01.000.00002", DigestOf("other")),
         "does not match the file"},
        {"another version", optional, SignedFor("Vendas.exe", "01.000.00001", digest_),
         "made for version 01.000.00001"},
        {"another component", optional, SignedFor("Compras.exe", "01.000.00002", digest_),
         "made for the component \"Compras.exe\""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const std::string refusal = Decide(test.policy, test.found);
        if (std::string(test.refusal).empty()) {
            EXPECT_EQ(refusal, "");
        } else {
            // Every refusal must also name the component and version being installed, as Refuse
            // formats them.
            EXPECT_NE(refusal.find("\"Vendas.exe\" (version 01.000.00002) was not installed"), std::string::npos)
                << refusal;
            EXPECT_NE(refusal.find(test.refusal), std::string::npos) << refusal;
        }
    }
}

TEST_F(SignatureCheckTest, FileThatLiesAboutItsComponentIsStillCheckedAgainstTheRealOne)
{
    // A file naming the right component and version over another version's signature.
    SignatureFile file{"Vendas.exe", "01.000.00002", Sign(key_, SignedMessage("Vendas.exe", "01.000.00001", digest_))};
    const FoundSignature found = FoundSignature::FromFileText(FormatSignatureFile(file), "Vendas.exe.sig");
    // The file's claims match the install, so the refusal falls through to the generic mismatch
    // instead of naming another version.
    EXPECT_NE(Decide({PublicKeyOf(key_), false}, found).find("does not match the file"), std::string::npos);
}

class KeyFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in place, so the name must be a writable array; ASSERT stops
        // the test if no folder was made.
        char name[] = "/tmp/torvik-keys-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }
    // Removes the folder with every file written into it.
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::string path = folder_ + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        // Mode 0600 lets files written here pass ReadPrivateKeyFile's permission check whatever
        // the umask.
        chmod(path.c_str(), 0600);
        return path;
    }

    std::string folder_;
};

TEST_F(KeyFiles, WrittenKeysReadBackAndSignWhatTheyVerify)
{
    const PrivateKey key = NewPrivateKey();
    const std::string path = folder_ + "/chave";
    // Writes chave and chave.pub, which must read back as the key and its public half.
    WriteKeyFiles(path, key);
    EXPECT_EQ(ReadPrivateKeyFile(path), key);
    EXPECT_EQ(ReadPublicKeyFile(path + ".pub"), PublicKeyOf(key));
    // The second write must throw before creating anything, so the first key still reads back
    // unchanged.
    EXPECT_THROW(WriteKeyFiles(path, NewPrivateKey()), KeyFileError);
    EXPECT_EQ(ReadPrivateKeyFile(path), key) << "an existing key was overwritten";

    const std::string file = Write("Vendas.exe", "conteúdo");
    // SignFile and a direct SignedMessage over DigestOfFile must agree for the same file.
    const SignatureFile signature = SignFile(key, file, "Vendas.exe", "01.000.00002");
    EXPECT_TRUE(
        Verify(PublicKeyOf(key), SignedMessage("Vendas.exe", "01.000.00002", DigestOfFile(file)), signature.signature));
}

TEST_F(KeyFiles, PublicKeyIsReadFromADeploymentFileAndBadFilesAreNamed)
{
    const std::string hex = ToHex(PublicKeyOf(NewPrivateKey()));
    // The key line sits among other settings with CR LF ends. A commented-out public_key line
    // precedes it and must be skipped; otherwise its short value would throw.
    EXPECT_EQ(ToHex(ReadPublicKeyFile(Write("site.deployment",
                                            "cipher = blowfish\r\n# public_key = 00\r\n"
                                            "public_key = " +
                                                hex + "\r\nuser_id = x\r\n"))),
              hex);
    // Empty text and a file holding only another key report no line. A short value reports its
    // line number.
    const struct {
        const char* text;
        const char* fault;
    } cases[] = {
        {"", "no \"public_key = …\" line"},
        {"private_key = 00", "no \"public_key = …\" line"},
        {"public_key = 0011", "line 1: public_key must be 64 hexadecimal digits"},
    };
    for (const auto& test : cases) {
        // Each case rewrites the same file, so the expected message names the same path.
        const std::string path = Write("bad.pub", test.text);
        try {
            ReadPublicKeyFile(path);
            ADD_FAILURE() << test.text;
        } catch (const KeyFileError& error) {
            EXPECT_NE(std::string(error.what()).find("Key file " + path + ": " + test.fault), std::string::npos)
                << error.what();
        }
    }
    // A missing public key file is refused too.
    EXPECT_THROW(ReadPublicKeyFile(folder_ + "/none"), KeyFileError);
    const std::string exposed = Write("exposed", "private_key = " + std::string(64, '1'));
    // Group read permission alone, 0640, is enough for the private key to be refused.
    chmod(exposed.c_str(), 0640);
    EXPECT_THROW(ReadPrivateKeyFile(exposed), KeyFileError);
}

}  // namespace
}  // namespace torvik::signing
