// INI files with the rules of Windows profile files, in every encoding Windows tools write
// them in, and edits that change nothing but the line concerned.
#include "base/profile/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/profile/ini_document.h"
#include "scratch_folder.h"

namespace kit {
namespace {

using kit::testing::ScratchFolder;

// Test IniDocument, which reads and edits INI text held in memory, and IniFile, which does the
// same on a file. Reads follow profile-file rules: names match without letter case, spaces around
// keys and values and surrounding quotes are dropped, only the first section of a name is
// searched, and keys before any section are never found. WriteString changes only the line
// concerned or adds one, keeps the line breaks and the encoding (Windows-1252, UTF-8 with a byte
// order mark, UTF-16 in either byte order), and refuses text that would change the file's
// structure. kSettings mixes CRLF and LF lines and holds a repeated key and a key without "=".
const char* const kSettings =
    "; settings of the Vendas workstation\r\n"
    "orphan=before any section\r\n"
    "[Conexao Default]\r\n"
    "  servidor = SRV01  \r\n"
    "banco de dados=\"Vendas Matriz\"\r\n"
    "vazio=\r\n"
    "semvalor\r\n"
    "servidor=second wins never\r\n"
    "\r\n"
    "[conexao default]\r\n"
    "usuario=from the second section\r\n"
    "[Componentes]\n"
    "Vendas.exe=01.002.00345\n";

TEST(IniDocument, ReadsLikeAWindowsProfileFile)
{
    const IniDocument ini(kSettings);
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // The repeated servidor further down is not used: the first occurrence of a key in the section
    // is the one read.
    const Case cases[] = {
        {"Conexao Default", "servidor", "SRV01"},                // spaces around key and value
        {"CONEXAO DEFAULT", "SERVIDOR", "SRV01"},                // no letter case
        {"Conexao Default", "banco de dados", "Vendas Matriz"},  // quotes removed
        {"Conexao Default", "vazio", ""},
        {"Conexao Default", "semvalor", ""},
        {"Conexao Default", "usuario", "(default)"},    // only the first section of a name counts
        {"Componentes", "vendas.EXE", "01.002.00345"},  // LF line breaks
        {"Componentes", "absent", "(default)"},
        {"Absent", "servidor", "(default)"},
        {"", "orphan", "(default)"},  // keys before any section belong to none
        {"Conexao Default", "; settings of the Vendas workstation", "(default)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini.ReadString(c.section, c.key, "(default)"), c.value);
    }
    EXPECT_TRUE(ini.SectionExists("componentes"));
    EXPECT_FALSE(ini.SectionExists("Conexao Binarios"));
    // A line with no "=" defines the key with an empty value; usuario is in a second section of
    // the same name, so it counts as absent.
    EXPECT_TRUE(ini.ValueExists("Conexao Default", "semvalor"));
    EXPECT_FALSE(ini.ValueExists("Conexao Default", "usuario"));
}

TEST(IniDocument, ReadsWindows1252AndUtf8Files)
{
    const IniDocument windows(
        "[Conex\xE3o]\r\nA\xE7\xE3o=Sa\xED"
        "da \x80 5\r\n");
    EXPECT_EQ(windows.ReadString("CONEXÃO", "AÇÃO"), "Saída € 5");
    const IniDocument utf8("\xEF\xBB\xBF[Conexão]\r\nação=saída\r\n");
    EXPECT_EQ(utf8.ReadString("Conexão", "Ação"), "saída");
}

TEST(IniDocument, WritingChangesOnlyTheLineConcerned)
{
    struct Case {
        const char* name;
        std::string before;
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    };
    // An existing key keeps its indentation and spelling up to "=", while its old value and
    // trailing comment are replaced. A new key goes after the section's last line that is not
    // blank. A lone carriage return at the end becomes CRLF, and a file of LF lines gains LF
    // lines.
    const Case cases[] = {
        {"existing key keeps its spelling", "[A]\r\n  Chave = velho ; x\r\nz=1\r\n", "a", "CHAVE", "novo",
         "[A]\r\n  Chave =novo\r\nz=1\r\n"},
        {"key without a value", "[A]\r\nk\r\n", "A", "k", "v", "[A]\r\nk=v\r\n"},
        {"new key after the section's last line", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "A", "n", "3",
         "[A]\r\nx=1\r\nn=3\r\n\r\n[B]\r\ny=2\r\n"},
        {"new key in an empty last section", "[A]\r\nx=1\r\n[B]", "B", "n", "3", "[A]\r\nx=1\r\n[B]\r\nn=3\r\n"},
        {"last line ending in a lone carriage return", "[A]\r\nx=1\r", "A", "n", "3", "[A]\r\nx=1\r\nn=3\r\n"},
        {"new section at the end", "[A]\r\nx=1", "Componentes", "Vendas.exe", "00.000.00000",
         "[A]\r\nx=1\r\n[Componentes]\r\nVendas.exe=00.000.00000\r\n"},
        {"line feeds stay line feeds", "[A]\nx=1\n", "B", "y", "2", "[A]\nx=1\n[B]\ny=2\n"},
        {"empty file", "", "Componentes", "a.dll", "01.000.00001", "[Componentes]\r\na.dll=01.000.00001\r\n"},
        {"Windows-1252 stays Windows-1252", "[A]\r\nn=Jo\xE3o\r\n", "A", "m", "Ação",
         "[A]\r\nn=Jo\xE3o\r\nm=A\xE7\xE3o\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniDocument ini(c.before);
        ASSERT_TRUE(ini.WriteString(c.section, c.key, c.value));
        EXPECT_EQ(ini.Bytes(), c.after);
        EXPECT_EQ(ini.ReadString(c.section, c.key), c.value);
    }
}

TEST(IniDocument, AWindows1252FileTooSmallForTheNewTextBecomesUtf8)
{
    IniDocument ini("[A]\r\nn=Jo\xE3o\r\n");
    // The new text cannot be written in Windows-1252, so the whole document is re-encoded as
    // UTF-8, and the old value still reads back the same.
    ASSERT_TRUE(ini.WriteString("A", "m", "東京"));
    EXPECT_EQ(ini.Bytes(), "[A]\r\nn=João\r\nm=東京\r\n");
    EXPECT_EQ(IniDocument(ini.Bytes()).ReadString("A", "n"), "João");
}

TEST(IniDocument, RefusesNamesAndValuesThatWouldBreakTheFile)
{
    const std::string before = "[A]\r\nx=1\r\n";
    // Each row is section, key, value: empty or blank names, "]" or a line break in a section,
    // "=", brackets or a leading ";" in a key, and a value with a line break or with bytes that
    // are not UTF-8. Each refusal must leave the bytes as they were.
    const char* const refused[][3] = {
        {"", "k", "v"},    {"A", "", "v"},    {"A", "  ", "v"}, {"A]", "k", "v"},       {"A\nB", "k", "v"},
        {"A", "k=1", "v"}, {"A", "[k]", "v"}, {"A", ";k", "v"}, {"A", "k", "v\r\n[B]"}, {"A", "k", "Jo\xE3o"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(std::string(r[0]) + "|" + r[1] + "|" + r[2]);
        IniDocument ini(before);
        EXPECT_FALSE(ini.WriteString(r[0], r[1], r[2]));
        EXPECT_EQ(ini.Bytes(), before);
    }
}

// UTF-16 as Windows' own editors save it: the byte order mark, then two bytes a character.
std::string Utf16(const std::u16string& text, bool bigEndian)
{
    // Each 16-bit unit becomes two bytes after the byte order mark: "A" (0x0041) gives 41 00
    // little-endian and 00 41 big-endian.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

TEST(IniDocument, ReadsAndWritesUtf16InItsOwnByteOrder)
{
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        // Reads match accented names without letter case, and both writes, an added section and a
        // replaced value, are saved in the file's own byte order.
        IniDocument ini(Utf16(u"[Conexão Default]\r\nServidor=SRV01\r\nBanco de Dados=Vendas\r\n", bigEndian));
        EXPECT_EQ(ini.ReadString("CONEXÃO DEFAULT", "servidor"), "SRV01");
        EXPECT_EQ(ini.ReadString("Conexão Default", "Banco de Dados"), "Vendas");
        ASSERT_TRUE(ini.WriteString("Componentes", "Vendas.exe", "01.002.00345"));
        ASSERT_TRUE(ini.WriteString("Conexão Default", "Servidor", "東京"));
        EXPECT_EQ(ini.Bytes(), Utf16(u"[Conexão Default]\r\nServidor=東京\r\nBanco de Dados=Vendas\r\n"
                                     u"[Componentes]\r\nVendas.exe=01.002.00345\r\n",
                                     bigEndian));
    }
}

TEST(IniDocument, AUtf16FileThatWouldNotReadBackIsNeverRewritten)
{
    // Half a character at the end, and a lone surrogate: both read as U+FFFD, which
    // written back would replace the bytes the file holds.
    const std::string halfCharacter = Utf16(u"[A]\r\nx=1\r\n", false) + "z";
    const std::string loneSurrogate = Utf16(u"[A]\r\nx=\xD800\r\n", false);
    for (const std::string& bytes : {halfCharacter, loneSurrogate}) {
        IniDocument ini(bytes);
        // The value is still readable: the half character case keeps "1", and the lone surrogate
        // case begins with the first byte of the replacement character in UTF-8.
        EXPECT_EQ(ini.ReadString("A", "x").substr(0, 1), bytes == halfCharacter ? "1" : "\xEF");
        EXPECT_FALSE(ini.WriteString("A", "y", "2"));
    }
}

TEST(IniFile, CreatesTheFileAndReadsItBack)
{
    ScratchFolder folder;
    IniFile ini(folder.Path("Vendas.ini"));
    // A missing file reads as empty: every key gives its default and no section exists, until the
    // first write creates the file.
    EXPECT_EQ(ini.ReadString("Componentes", "Vendas.exe", "none"), "none");
    EXPECT_FALSE(ini.SectionExists("Componentes"));
    ASSERT_EQ(ini.WriteString("Componentes", "Vendas.exe", "00.000.00000"), IniWriteResult::Written);
    // The second write replaces the value in place, so the file holds one line for the key, not
    // two.
    ASSERT_EQ(ini.WriteString("Componentes", "Vendas.exe", "01.002.00345"), IniWriteResult::Written);
    EXPECT_EQ(folder.Read("Vendas.ini"), "[Componentes]\r\nVendas.exe=01.002.00345\r\n");
    EXPECT_EQ(IniFile(folder.Path("Vendas.ini")).ReadString("componentes", "VENDAS.EXE"), "01.002.00345");
}

TEST(IniFile, SeesChangesMadeByOthersAndKeepsTheFilesMode)
{
    ScratchFolder folder;
    const std::string path = folder.Write("Vendas.ini", "[A]\r\nx=1\r\n");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("A", "x"), "1");
    // The file is changed behind the IniFile's back, and the next read is expected to see the new
    // value.
    folder.Write("Vendas.ini", "[A]\r\nx=2\r\n");
    EXPECT_EQ(ini.ReadString("A", "x"), "2");
    ASSERT_EQ(ini.WriteString("A", "y", "3"), IniWriteResult::Written);
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    // The write keeps the mode 0640 the file had, rather than giving the replacement a new one.
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST(IniFile, SaysWhyAWriteFailed)
{
    ScratchFolder folder;
    // A missing folder gives Failed, an invalid key gives Refused with the file left as it was,
    // and an unreadable path gives Unreadable.
    EXPECT_EQ(IniFile(folder.Path("missing/Vendas.ini")).WriteString("A", "k", "v"), IniWriteResult::Failed);
    IniFile ini(folder.Write("Vendas.ini", "[A]\r\n"));
    EXPECT_EQ(ini.WriteString("A", "k=1", "v"), IniWriteResult::Refused);
    EXPECT_EQ(folder.Read("Vendas.ini"), "[A]\r\n");
    // A file that exists but cannot be read (here a folder of that name) is never replaced.
    std::filesystem::create_directory(folder.Path("Pasta.ini"));
    EXPECT_EQ(IniFile(folder.Path("Pasta.ini")).WriteString("A", "k", "v"), IniWriteResult::Unreadable);
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path("Pasta.ini")));
}

TEST(IniFile, ReadsAUtf16FileAndKeepsItUtf16)
{
    ScratchFolder folder;
    const std::string path = folder.Write("Vendas.ini", Utf16(u"[Conexao Default]\r\nservidor=SRV01\r\n", false));
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("Conexao Default", "Servidor"), "SRV01");
    // The new key is written in the same UTF-16 byte order as the file that was read.
    ASSERT_EQ(ini.WriteString("Conexao Default", "banco de dados", "Vendas"), IniWriteResult::Written);
    EXPECT_EQ(folder.Read("Vendas.ini"),
              Utf16(u"[Conexao Default]\r\nservidor=SRV01\r\nbanco de dados=Vendas\r\n", false));
}

}  // namespace
}  // namespace kit
