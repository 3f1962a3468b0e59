/*
 * Checks the story log on three sides: how an entry trims and formats its text, how paragraphs are
 * grouped by page and announced to observers, and how the log is saved to XML and loaded back. The
 * tests read a page through Lines, which flattens it to strings, and hear the log through Added,
 * which records what is announced. Where a test adds an observer, it is declared after the log and
 * so destroyed before it, which is why the test removes it at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/qrXML.h"
#include "story/vylStoryLog.h"

namespace {

struct Added : qrObserver<vylStoryLog> {
    void OnParagraphAdded(const vylStoryLogEntry& entry) override { seen.push_back(entry.Format("|")); }
    std::vector<std::string> seen;
};

// An unknown page and a page without paragraphs both give an empty list here, so the tests call
// FindPage itself where the difference matters.
std::vector<std::string> Lines(const vylStoryLog& log, int page) {
    std::vector<std::string> lines;
    if (const vylStoryLog::Entries* entries = log.FindPage(page))
        for (const vylStoryLogEntry& e : *entries)
            lines.push_back(e.Format(": "));
    return lines;
}

TEST(StoryLog, EntriesAreTrimmedAndFormatNarrationWithoutAName) {
    EXPECT_EQ(vylStoryLogEntry("Alice", "Hello").Format(": "), "Alice: Hello");
    EXPECT_EQ(vylStoryLogEntry("", "Hello").Format(": "), "Hello");
    const vylStoryLogEntry blank(" \t ", "\r\n  It rained.\n");
    EXPECT_EQ(blank.GetName(), "");
    EXPECT_EQ(blank.GetPhrase(), "It rained.");
    EXPECT_EQ(blank.Format(": "), "It rained.");
}

TEST(StoryLog, ParagraphsGroupByPageAndObserversAreToldOncePerParagraph) {
    vylStoryLog log;
    Added added;
    log.AddObserver(&added);
    // Page 12 is added to on both sides of page 5: the observer hears call order, while the saved
    // XML puts page 5 before page 12.
    log.AddParagraph(12, " Bob ", "first\n");
    log.AddParagraph(5, "", "narration");
    log.AddParagraph(12, "Bob", "second");
    EXPECT_EQ(added.seen, (std::vector<std::string>{"Bob|first", "narration", "Bob|second"}));
    EXPECT_EQ(Lines(log, 12), (std::vector<std::string>{"Bob: first", "Bob: second"}));
    EXPECT_EQ(log.FindPage(7), nullptr);

    qrXML saved("Log");
    ASSERT_TRUE(log.Save(&saved));
    EXPECT_EQ(saved.ToString(),
              "<Log>\n"
              "\t<Page uid=\"5\">\n\t\t<Paragraph name=\"\" phrase=\"narration\"/>\n\t</Page>\n"
              "\t<Page uid=\"12\">\n"
              "\t\t<Paragraph name=\"Bob\" phrase=\"first\"/>\n"
              "\t\t<Paragraph name=\"Bob\" phrase=\"second\"/>\n"
              "\t</Page>\n"
              "</Log>\n");
    log.Clear();
    EXPECT_EQ(log.FindPage(12), nullptr);
    // Still three: clearing the log adds nothing to what the observer heard.
    EXPECT_EQ(added.seen.size(), 3u);
    log.RemoveObserver(&added);
}

TEST(StoryLog, LoadReplacesTheLogQuietly) {
    qrXML xml;
    // Page 3 comes twice, first empty and then with a paragraph, and both end up as one page. The
    // page without a uid is read as page 0.
    ASSERT_TRUE(xml.Parse("<Log>"
                          "<Page uid=\"3\"/>"
                          "<Page uid=\"8\"><Paragraph name=\"\n Ann \" phrase=\"\nHi there \n\"/>"
                          "<Paragraph phrase=\"plain\"/><Other/><Paragraph/></Page>"
                          "<Page uid=\"3\"><Paragraph name=\"Cy\" phrase=\"late\"/></Page>"
                          "<Page><Paragraph phrase=\"zero\"/></Page>"
                          "</Log>"));
    vylStoryLog log;
    log.AddParagraph(99, "old", "gone");
    Added added;
    log.AddObserver(&added);
    ASSERT_TRUE(log.Load(&xml));
    EXPECT_EQ(xml.GetName(), "Log");
    EXPECT_TRUE(added.seen.empty());
    EXPECT_EQ(log.FindPage(99), nullptr);
    EXPECT_EQ(Lines(log, 3), (std::vector<std::string>{"Cy: late"}));
    // The unknown element is skipped, but a paragraph without attributes still counts and gives an
    // empty line.
    EXPECT_EQ(Lines(log, 8), (std::vector<std::string>{"Ann: Hi there", "plain", ""}));
    EXPECT_EQ(Lines(log, 0), (std::vector<std::string>{"zero"}));

    qrXML empty;
    ASSERT_TRUE(empty.Parse("<Log><Page uid=\"4\"/></Log>"));
    ASSERT_TRUE(log.Load(&empty));
    ASSERT_NE(log.FindPage(4), nullptr);
    EXPECT_TRUE(log.FindPage(4)->empty());
    qrXML saved("Log");
    log.Save(&saved);
    EXPECT_EQ(saved.ToString(), "<Log>\n\t<Page uid=\"4\"/>\n</Log>\n");

    qrXML none;
    ASSERT_TRUE(none.Parse("<Log/>"));
    ASSERT_TRUE(log.Load(&none));
    EXPECT_TRUE(log.GetPages().empty());
    log.AddParagraph(1, "a", "b");
    // A null document is refused before anything is cleared, so page 1 is still there below.
    EXPECT_FALSE(log.Load(nullptr));
    EXPECT_FALSE(log.Save(nullptr));
    EXPECT_NE(log.FindPage(1), nullptr);
    log.RemoveObserver(&added);
}

} // namespace
