/*
 * Exercises the document file layer: writing a preset tree in a fixed XML text form, and loading a
 * file only when it is a well-formed, size-limited, UTF-8 document within the element depth limit.
 * It also covers the bare structure check and the replace and copy helpers, which must either
 * finish or leave the target as it was. Each test runs in a fresh folder, made by SetUp at a
 * temporary file's path and removed recursively by TearDown, so files from one test never reach
 * another. A failed write is forced per platform: by a held file handle on Windows, and by a
 * file-size limit elsewhere.
 */
#include "presets/DocumentFiles.h"
#include "presets/PresetDocument.h"
#include "presets/SafeFileWrite.h"
#include "processor/UntrustedXml.h"

#include <gtest/gtest.h>

#include <csignal>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#endif

using namespace veltrane;

namespace
{
class DocumentFilesTest : public ::testing::Test
{
protected:
    // The temporary file only supplies a unique unused path; folder can use it because members are
    // initialised in declaration order.
    juce::TemporaryFile folderHolder;
    juce::File folder = folderHolder.getFile();

    // ASSERT here stops the test before any case runs against a folder that could not be made.
    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    // Writes raw bytes rather than text, so NUL bytes and byte sequences that are not valid UTF-8
    // reach the file exactly as given.
    juce::File write (const char* name, const void* data, size_t size)
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithData (data, size);
        return file;
    }

    // Takes the length from text.size() rather than a C-string length, so the embedded NUL of the
    // "nul" case is written too.
    juce::File writeText (const char* name, const std::string& text) { return write (name, text.data(), text.size()); }

    // Lists both files and folders directly inside the test folder, sorted case-sensitively, so
    // tests can assert that nothing but the target was left beside it.
    juce::StringArray folderContents() const
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }
};

// Builds depth empty nested elements; for example, nested (2) gives "<a><a></a></a>". Used to
// probe the depth limit exactly at and just past it.
std::string nested (int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}
} // namespace

// Checks the written shape: declaration, blank line, CR LF endings, wrapped attribute lists, and
// newlines inside attribute values escaped. The last check shows that the missing folders new/sub
// were created and hold only this file.
TEST_F (DocumentFilesTest, WritesTheDefaultXmlTextFormat)
{
    PresetRecord record;
    record.name = "Wide";
    const auto file = folder.getChildFile ("new/sub/Wide.vltp");
    ASSERT_TRUE (writeTreeToFile (buildPresetTree (record, "User"), file));

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<VeltranePreset "));
    EXPECT_TRUE (text.contains ("\r\n        "));                 // long attribute lists wrap
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')); // every line ends in CR LF
    EXPECT_TRUE (text.contains ("&#10;"));                        // the analysis lines, escaped
    EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFiles, false).size(), 1);
}

// EXPECT_EQ on floats demands the exact value back, not a close one, after the write, load and
// readPresetTree round trip with a non-ASCII name.
TEST_F (DocumentFilesTest, ReadsBackWhatItWrote)
{
    PresetRecord record;
    record.name = "Ünïcödé ✓";
    record.params.mix = 0.1f;
    record.params.delayType = 1;
    const auto file = folder.getChildFile ("p.vltp");
    ASSERT_TRUE (writeTreeToFile (buildPresetTree (record, "B"), file));

    PresetRecord read;
    ASSERT_TRUE (readPresetTree (loadTreeFromFile (file), read));
    EXPECT_EQ (read.name, record.name);
    EXPECT_EQ (read.params.mix, 0.1f);
    EXPECT_EQ (read.delayType, 1);
}

TEST_F (DocumentFilesTest, RejectsWhatIsNotASaneXmlDocument)
{
    // A fixed arithmetic fill, so the garbage bytes are the same on every run.
    std::string garbage (4096, '\0');
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = (char)((i * 2654435761u) >> 13);
    const std::string latin1 = "<VeltranePreset name=\"Caf\xE9\"><Parameters/></VeltranePreset>";
    const std::string overlong = "<VeltranePreset name=\"\xC0\xAF\"><Parameters/></VeltranePreset>";
    // Built by concatenation because a std::string made from a literal with a NUL inside would
    // stop at that NUL.
    const std::string withNul = std::string ("<VeltranePreset><Parameters/>") + '\0' + "</VeltranePreset>";

    const struct
    {
        const char* name;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"malformed", "<VeltranePreset><Parameters></VeltranePreset>"},
        {"unclosed", "<VeltranePreset name=\"x"},
        {"text", "just some words"},
        {"garbage", garbage},
        {"latin1", latin1},
        {"overlong", overlong},
        {"nul", withNul},
        {"deep", nested (100000)},
        {"deepish", nested (maxElementDepth + 1)},
    };
    // Every case must fail to load. "deep" goes far past the depth limit, and "deepish" goes just
    // one level past maxElementDepth, which is already enough to refuse.
    for (const auto& c : cases)
        EXPECT_FALSE (loadTreeFromFile (writeText (c.name, c.content)).isValid()) << c.name;

    // A default File, a directory and a path that does not exist must also give an invalid tree.
    EXPECT_FALSE (loadTreeFromFile ({}).isValid());
    EXPECT_FALSE (loadTreeFromFile (folder).isValid());
    EXPECT_FALSE (loadTreeFromFile (folder.getChildFile ("missing.vltp")).isValid());
}

// The counterpart of the rejection cases: a leading BOM, markup-like text inside comments, quoted
// attributes and CDATA, multi-byte UTF-8, and nesting exactly at maxElementDepth must all load.
// The final check rereads the utf8 file to confirm its name decodes to the same characters.
TEST_F (DocumentFilesTest, AcceptsOrdinaryVariations)
{
    const struct
    {
        const char* name;
        std::string content;
    } cases[] = {
        {"bom", "\xEF\xBB\xBF<VeltranePreset><Parameters/></VeltranePreset>"},
        {"comments", "<!-- <a><a><a> --><VeltranePreset note='a > b'><![CDATA[<x><x>]]><Parameters/></VeltranePreset>"},
        {"utf8", "<VeltranePreset name=\"Caf\xC3\xA9 \xF0\x9F\x8E\xB8\"><Parameters/></VeltranePreset>"},
        {"nested", nested (maxElementDepth)},
    };
    for (const auto& c : cases)
        EXPECT_TRUE (loadTreeFromFile (writeText (c.name, c.content)).isValid()) << c.name;
    EXPECT_EQ (loadTreeFromFile (folder.getChildFile ("utf8"))["name"].toString(),
               juce::String::fromUTF8 ("Caf\xC3\xA9 \xF0\x9F\x8E\xB8"));
}

// Puts 17 MiB of spaces between the tags of a valid root, so the markup is well-formed and only
// the size can cause the refusal. ASSERT_GT confirms the file really is past maxDocumentBytes.
TEST_F (DocumentFilesTest, RejectsFilesPastTheSizeLimit)
{
    const auto file = folder.getChildFile ("huge.vltb");
    {
        // Scoped so the stream is flushed and closed before getSize reads the file.
        juce::FileOutputStream out (file);
        out << "<VeltraneBank>";
        const std::string padding (1024 * 1024, ' ');
        for (int i = 0; i < 17; ++i)
            out.write (padding.data(), padding.size());
        out << "</VeltraneBank>";
    }
    ASSERT_GT (file.getSize(), maxDocumentBytes);
    EXPECT_FALSE (loadTreeFromFile (file).isValid());
}

// Calls hasSoundStructure with a depth limit of 3, so nested (3) passes and nested (4) fails.
// Tag-like text in the declaration, doctype, comments, CDATA and quoted attribute values must not
// count as elements. Crossed, unclosed, stray, unterminated and space-after-< tags must be
// refused.
TEST_F (DocumentFilesTest, StructureCheckFollowsTheRealElements)
{
    const struct
    {
        std::string text;
        bool sound;
    } cases[] = {
        {"<a/>", true},
        {"<a><b/><c></c></a>", true},
        {"<a >text<b x='1' y=\"2\"/></a >", true},
        {"<?xml version='1.0'?><!DOCTYPE a><a x='<b>'></a>", true},
        {"<a><!-- <b><c> --><![CDATA[</a>]]></a>", true},
        {nested (3), true},
        {nested (4), false}, // deeper than allowed below
        {"<a><b></a></b>", false},
        {"<a><b></a>", false},
        {"<a>", false},
        {"</a>", false},
        {"<a x='1></a>", false},
        {"<a></a", false},
        {"< a></a>", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (hasSoundStructure (c.text.data(), c.text.size(), 3), c.sound) << c.text;
}

#ifdef _WIN32
// The target is opened sharing only reading, so deletion is refused while the handle lives. The
// replace must then fail, the old content must stay, and no temporary file may remain in the
// folder.
TEST_F (DocumentFilesTest, FailedReplacementKeepsTheOldFile)
{
    const auto target = writeText ("bank.vltb", "old content");

    // Another program that holds the file open without sharing its deletion (a scanner, an
    // editor) makes the replace fail on Windows.
    const HANDLE held = CreateFileW (target.getFullPathName().toWideCharPointer(), GENERIC_READ, FILE_SHARE_READ,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE (held, INVALID_HANDLE_VALUE);
    const std::string replacement (64 * 1024, 'x');
    const bool replaced = replaceFileContents (target, replacement.data(), replacement.size());
    // Closed before the checks so that loading the file and TearDown's deletion are not blocked.
    CloseHandle (held);

    EXPECT_FALSE (replaced);
    EXPECT_EQ (target.loadFileAsString(), "old content");
    EXPECT_EQ (folderContents(), juce::StringArray ({"bank.vltb"}));
}
#else
TEST_F (DocumentFilesTest, FailedReplacementKeepsTheOldFile)
{
    const auto target = writeText ("bank.vltb", "old content");

    // A file-size limit makes the write fail part-way, as a full disk would.
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit previousLimit{};
    ::getrlimit (RLIMIT_FSIZE, &previousLimit);
    rlimit smallLimit = previousLimit;
    // Only the soft limit drops, to 1024 bytes, well below the 64 KiB replacement, so the write
    // fails part-way. The hard limit is unchanged, which lets the old soft limit be set again.
    smallLimit.rlim_cur = 1024;
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &smallLimit), 0);
    const std::string replacement (64 * 1024, 'x');
    const bool replaced = replaceFileContents (target, replacement.data(), replacement.size());
    ::setrlimit (RLIMIT_FSIZE, &previousLimit);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_FALSE (replaced);
    EXPECT_EQ (target.loadFileAsString(), "old content");
    EXPECT_EQ (folderContents(), juce::StringArray ({"bank.vltb"}));
}
#endif

// After a successful replace the folder holds exactly the target, so nothing written on the way is
// left behind. Replacing a path that is a directory must return false and leave the directory in
// place.
TEST_F (DocumentFilesTest, ReplacementLeavesNoTemporaryFiles)
{
    const auto target = writeText ("bank.vltb", "old content");
    const std::string replacement = "new content";
    ASSERT_TRUE (replaceFileContents (target, replacement.data(), replacement.size()));
    EXPECT_EQ (target.loadFileAsString(), "new content");
    EXPECT_EQ (folderContents(), juce::StringArray ({"bank.vltb"}));

    // A folder in the target's place is never replaced.
    EXPECT_FALSE (replaceFileContents (folder, replacement.data(), replacement.size()));
    EXPECT_TRUE (folder.isDirectory());
}

// Copying over an existing file replaces it, and copying a file onto itself succeeds with its
// content unchanged. A missing source returns false and leaves both the target and the folder
// untouched.
TEST_F (DocumentFilesTest, CopyReplacesTheTargetOrLeavesItAlone)
{
    const auto source = writeText ("source.vltb", "bank A");
    const auto target = writeText ("target.vltb", "bank B");
    EXPECT_TRUE (copyFileReplacing (source, target));
    EXPECT_EQ (target.loadFileAsString(), "bank A");

    EXPECT_TRUE (copyFileReplacing (source, source));
    EXPECT_EQ (source.loadFileAsString(), "bank A");

    // Restores the target's old content, which the first copy overwrote, so the failing copy is
    // checked against a known value.
    writeText ("target.vltb", "bank B");
    EXPECT_FALSE (copyFileReplacing (folder.getChildFile ("missing.vltb"), target));
    EXPECT_EQ (target.loadFileAsString(), "bank B");
    EXPECT_EQ (folderContents(), juce::StringArray ({"source.vltb", "target.vltb"}));
}
