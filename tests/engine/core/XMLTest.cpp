/*
 * Pins down how qrXML turns attribute text into values and back, how its cursor moves through a
 * document, and which input it refuses. The parameterised suites and the reader test put one text
 * into attribute "v" through WithValue and read it with a typed reader. The other tests build,
 * parse, copy and print documents through a cursor: readers and writers act on the element it
 * stands on, so the order of AddChild, EnterChild and LeaveChild decides what later lines see. The
 * last tests hold the limits on attributes, nodes and nesting, and check that refused text leaves
 * no document behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "TestSupport.h"
#include "core/qrXML.h"

namespace {

// One element whose attribute "v" holds the given text.
qrXML WithValue(const std::string& text) {
    // The cursor starts on the new root, so the returned object can be read at once, without
    // entering an element first.
    qrXML xml("Root");
    xml.WriteString("v", text);
    return xml;
}

struct FloatCase {
    const char* text;
    float expected;
};
// GoogleTest prints a parameter through this operator, found by argument-dependent lookup because
// it shares the struct's namespace. Without it a failing case would show raw bytes instead of its
// text.
std::ostream& operator<<(std::ostream& os, const FloatCase& c) {
    return os << c.text;
}

class XMLFloatTest : public ::testing::TestWithParam<FloatCase> {};
// No case expects -1, so a reader that fell back to its default would fail. "abc" expects 0: text
// that is present but is no number does not bring the default in.
TEST_P(XMLFloatTest, ReadFloat) {
    EXPECT_FLOAT_EQ(WithValue(GetParam().text).ReadFloat("v", -1), GetParam().expected);
}
// The per cent sign counts only when it directly follows the first number: "50%" gives 50 / 100 =
// 0.5, but "1,50%" stops at the comma and stays 1, not 0.01. A leading blank and an exponent are
// accepted.
INSTANTIATE_TEST_SUITE_P(Texts, XMLFloatTest,
                         ::testing::Values(FloatCase{"50%", 0.5f}, FloatCase{"1,50%", 1.0f},
                                           FloatCase{"abc", 0.0f}, FloatCase{"2,50%", 2.0f},
                                           FloatCase{" 1.5e1", 15.0f}));

class XMLAngleTest : public ::testing::TestWithParam<FloatCase> {};
TEST_P(XMLAngleTest, ReadAngle) {
    EXPECT_FLOAT_EQ(WithValue(GetParam().text).ReadAngle("v", -1), GetParam().expected);
}
// Only a number marked with d or D is turned from degrees into radians: "180d" becomes about
// 3.14159, while a bare "180" passes through as 180. Unmarked text reads as ReadFloat would read
// it, so "50%" is still 0.5.
INSTANTIATE_TEST_SUITE_P(Texts, XMLAngleTest,
                         ::testing::Values(FloatCase{"180d", 180 * 0.017453292f}, FloatCase{"180", 180.0f},
                                           FloatCase{"-90D", -90 * 0.017453292f},
                                           FloatCase{"45.5d",
                                                     45.5f * 0.017453292f}, // a decimal point keeps degrees
                                           FloatCase{" 90d", 90.0f}, // the blank is outside the degree set
                                           FloatCase{"1.5", 1.5f}, FloatCase{"50%", 0.5f}));

struct VectorCase {
    const char* text;
    qrVector4 expected;
};
std::ostream& operator<<(std::ostream& os, const VectorCase& c) {
    return os << c.text;
}

class XMLVectorTest : public ::testing::TestWithParam<VectorCase> {};
TEST_P(XMLVectorTest, ReadVector4) {
    // The default of nines shows whether missing components come from it. They do not: "1,2"
    // expects 1, 2, 0, 0, so the default stands for the whole attribute or not at all.
    const qrVector4 v = WithValue(GetParam().text).ReadVector4("v", {9, 9, 9, 9});
    const qrVector4 e = GetParam().expected;
    EXPECT_FLOAT_EQ(v.x, e.x);
    EXPECT_FLOAT_EQ(v.y, e.y);
    EXPECT_FLOAT_EQ(v.z, e.z);
    EXPECT_FLOAT_EQ(v.w, e.w);
}
// Here each component carries its own per cent sign, unlike ReadFloat, which looks at the first
// number alone: "1,50%,2" gives 1, 0.5, 2 and a zero. A fifth number is dropped.
INSTANTIATE_TEST_SUITE_P(Texts, XMLVectorTest,
                         ::testing::Values(VectorCase{"10%,20%,30%,40%", {0.1f, 0.2f, 0.3f, 0.4f}},
                                           VectorCase{"1,2", {1, 2, 0, 0}}, VectorCase{"5", {5, 0, 0, 0}},
                                           VectorCase{"50%", {0.5f, 0, 0, 0}},
                                           VectorCase{"1, 2,3,4,5", {1, 2, 3, 4}},
                                           VectorCase{"1,50%,2", {1, 0.5f, 2, 0}}));

TEST(XML, ReadersOfOtherTypes) {
    EXPECT_EQ(WithValue("12px").ReadInt("v", 0), 12);
    EXPECT_TRUE(WithValue("True").ReadBool("v", false));
    EXPECT_FALSE(WithValue("yes").ReadBool("v", true));
    // An empty value is still a value and reads as false although the default is true. The next
    // line shows the default returned for an attribute that does not exist.
    EXPECT_FALSE(WithValue("").ReadBool("v", true));
    EXPECT_TRUE(WithValue("x").ReadBool("missing", true));
    const qrVector2 v2 = WithValue("1,2,3").ReadVector2("v", {});
    EXPECT_EQ(v2, (qrVector2{1, 2}));
    EXPECT_EQ(WithValue("1,0,0").ReadColor("v", {}), qrColor(1, 0, 0, 1));
    EXPECT_EQ(WithValue("1,0.5").ReadColor("v", {}), qrColor(1, 0.5f, 0, 1));
    // Eight hex digits put alpha first: 80 is alpha 128 / 255, FF is red, and green and blue are
    // 0.
    const qrColor red = WithValue("#80FF0000").ReadColor("v", {});
    EXPECT_FLOAT_EQ(red.a, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(red.r, 1.0f);
    // Text that names no colour gives opaque black, not the white default. White comes back only
    // when the attribute is missing, as the next line checks.
    EXPECT_EQ(WithValue("no such colour").ReadColor("v", qrColor(1, 1, 1, 1)), qrColor(0, 0, 0, 1));
    EXPECT_EQ(WithValue("x").ReadColor("missing", qrColor(1, 1, 1, 1)), qrColor(1, 1, 1, 1));
    EXPECT_TRUE(WithValue("50%,1").IsPercent("v"));
    EXPECT_FALSE(qrXML().IsPercent("v"));
    const qrDimension d = WithValue("50%,10").ReadDimension("v", {});
    EXPECT_TRUE(d.IsPercent(0));
    EXPECT_FLOAT_EQ(d.x, 0.5f);
    const qrDimension def = WithValue("x").ReadDimension("missing", {1, 2, 3, 4});
    EXPECT_FLOAT_EQ(def.w, 4.0f);
    EXPECT_FALSE(def.IsPercent(0));
}

TEST(XML, WritersUseTheSharedFormats) {
    qrXML xml("Root");
    // The exponent is expected with three digits, "1e-008", whatever the C library of the platform
    // would print, so that files keep one format.
    xml.WriteFloat("f", 1e-8f);
    xml.WriteInt("i", -3);
    xml.WriteBool("b", false);
    // These two write nothing when the value is the one their name leaves out, which is why
    // neither "t" nor "u" appears in the expected text below.
    xml.WriteBoolIfTrue("t", false);
    xml.WriteBoolIfFalse("u", true);
    xml.WriteVector2("v2", {0.5f, 2});
    xml.WriteVector3("v3", {1, 2, 3});
    xml.WriteVector4("v4", {1, 2, 3, 4});
    xml.WriteColor("c", qrColor(1, 0, 0, 1));
    // Full alpha is left out, giving #FF0000. Half alpha is 0.5 * 255 = 127.5, cut down to 127,
    // hence the leading 7F and not 80.
    xml.WriteColor("ca", qrColor(1, 0, 0, 0.5f));
    qrDimension d(0.5f, 10, 0, 0);
    d.SetPercentFlag(0, true);
    xml.WriteDimension("d", d);
    // Trailing zero components are dropped, so "50%,10" stands for four values. At least one is
    // kept: four zeros are written as "0", not as an empty value.
    xml.WriteDimension("zero", qrDimension());
    xml.WriteDimensionPair("p", d);
    EXPECT_EQ(
        xml.ToString(),
        "<Root f=\"1e-008\" i=\"-3\" b=\"false\" v2=\"0.5,2\" v3=\"1,2,3\" v4=\"1,2,3,4\" c=\"#FF0000\" "
        "ca=\"#7FFF0000\" d=\"50%,10\" zero=\"0\" p=\"50%,10\"/>\n");
    xml.WriteInt("i", 4); // replaces in place
    EXPECT_NE(xml.ToString().find("f=\"1e-008\" i=\"4\" b="), std::string::npos);
}

TEST(XML, ValuesSurviveARoundTripUnderACommaLocale) {
    // German writes 2.5 as "2,5", and a comma also separates vector components, so number
    // formatting that followed the locale would break up the values. Where the locale is not
    // installed there is nothing to test.
    test::ScopedLocale german("de_DE.UTF-8");
    if (!german.Active()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    qrXML xml("Root");
    xml.WriteFloat("f", 2.5f);
    xml.WriteVector2("v", {0.25f, -1.5f});
    qrXML copy;
    ASSERT_TRUE(copy.Parse(xml.ToString()));
    EXPECT_FLOAT_EQ(copy.ReadFloat("f", 0), 2.5f);
    EXPECT_EQ(copy.ReadVector2("v", {}), (qrVector2{0.25f, -1.5f}));
    // The round trip alone would pass if writer and reader both used the comma for a single float,
    // so the stored text is checked for the point as well.
    EXPECT_NE(xml.ToString().find("f=\"2.5\""), std::string::npos);
}

TEST(XML, NavigationAndStructure) {
    qrXML xml;
    ASSERT_TRUE(xml.Parse("<Root><A n=\"1\"/><B/><A n=\"2\"><C/></A><A n=\"3\"/></Root>"));
    // An empty name counts children of any name, B included. For NextSibling below, an empty name
    // has another meaning: the name of the current element.
    EXPECT_EQ(xml.CountChildren("A"), 3);
    EXPECT_EQ(xml.CountChildren(""), 4);
    ASSERT_TRUE(xml.EnterChild("A"));
    ASSERT_TRUE(xml.NextSibling("")); // same name: skips B
    EXPECT_EQ(xml.ReadInt("n", 0), 2);
    ASSERT_TRUE(xml.NextSibling("?"));
    EXPECT_EQ(xml.ReadInt("n", 0), 3);
    EXPECT_FALSE(xml.NextSibling("?"));
    EXPECT_EQ(xml.ReadInt("n", 0), 3); // unchanged on failure
    ASSERT_TRUE(xml.LeaveChild());
    EXPECT_EQ(xml.GetName(), "Root");
    ASSERT_TRUE(xml.LeaveChild()); // to the document node
    // The document node has no attributes, so the default comes back. It is also the top: the next
    // LeaveChild fails, and EnterChild leads down to Root again.
    EXPECT_EQ(xml.ReadInt("n", -1), -1);
    EXPECT_FALSE(xml.LeaveChild());
    ASSERT_TRUE(xml.EnterChild(""));
    EXPECT_EQ(xml.GetName(), "Root");
    ASSERT_TRUE(xml.EnterFirstChild());
    ASSERT_TRUE(xml.NextElement());
    EXPECT_EQ(xml.GetName(), "B");
}

TEST(XML, ToStringPrintsTheWholeTreeWithTabs) {
    qrXML xml("Root");
    // AddChild moves the cursor into the new element, so B lands inside A. The LeaveChild after
    // B's text is what makes C a sibling of B instead of its child.
    xml.AddChild("A");
    xml.AddChild("B");
    xml.AddText("x < y", false);
    xml.LeaveChild();
    xml.AddChild("C");
    xml.AddText("raw", true);
    EXPECT_EQ(xml.ToString(),
              "<Root>\n\t<A>\n\t\t<B>x &lt; y</B>\n\t\t<C><![CDATA[raw]]></C>\n\t</A>\n</Root>\n");
    EXPECT_EQ(xml.GetText(), "raw");
}

// The element alone, with nothing added between its nodes: read back, it is the same element,
// its texts and CDATA, marked characters and white space included, carriage returns and a text
// of white space alone too (which a parse would turn into a line feed, or drop); a CDATA section
// holding a carriage return comes back as text.
TEST(XML, AnElementPrintedAloneIsReadBackAsItWas) {
    qrXML xml;
    ASSERT_TRUE(xml.Parse(
        "<Root><Item a=\"1 &lt; 2 &amp; &quot;q&quot; 'x'\" b=\"\" cr=\"x&#13;y\">\n"
        "  <Sub>  two\nlines &gt; one  </Sub><Raw><![CDATA[a]]]]><![CDATA[>b <c/>]]></Raw>tail<E/>\n"
        "<Cr><![CDATA[a]]>&#13;<![CDATA[b]]></Cr><Blank>&#32;&#9;&#10;</Blank></Item><Other/></Root>"));
    ASSERT_TRUE(xml.EnterChild("Item"));
    const std::string text = xml.ElementToString();
    EXPECT_EQ(text.substr(0, 6), "<Item ");
    EXPECT_EQ(text.substr(text.size() - 7), "</Item>");
    qrXML parsed;
    ASSERT_TRUE(parsed.Parse(text)) << text;
    // ToString prints a whole document from its root, so the Item is copied out first. The copy
    // has Item as its root and can be compared with the parsed one.
    EXPECT_EQ(parsed.ToString(), qrXML(xml).ToString());
    EXPECT_EQ(parsed.ReadString("a", ""), "1 < 2 & \"q\" 'x'");
    EXPECT_EQ(parsed.ReadString("cr", ""), "x\ry");
    const std::pair<const char*, const char*> texts[] = {
        {"Sub", "  two\nlines > one  "}, {"Cr", "a\rb"}, {"Blank", " \t\n"}};
    for (const auto& [name, expected] : texts) {
        ASSERT_TRUE(parsed.EnterChild(name)) << name;
        EXPECT_EQ(parsed.GetText(), expected) << name;
        parsed.LeaveChild();
    }
    qrXML built("Built");
    built.AddText("c\rd", true);
    ASSERT_TRUE(parsed.Parse(built.ElementToString()));
    EXPECT_EQ(parsed.GetText(), "c\rd");
    EXPECT_EQ(qrXML().ElementToString(), "");
}

TEST(XML, TextIsTheRunOfTextNodesThatOpensTheElement) {
    qrXML xml;
    ASSERT_TRUE(xml.Parse("<R><A><![CDATA[a]]]]><![CDATA[>b]]>c<E/>d</A><B><E/>x</B></R>"));
    ASSERT_TRUE(xml.EnterChild("A"));
    // The two CDATA sections and the plain text are joined: "a]]", ">b" and "c". The run ends at
    // the first element, so the "d" after it is not part of the text.
    EXPECT_EQ(xml.GetText(), "a]]>bc");
    ASSERT_TRUE(xml.NextSibling("B"));
    EXPECT_EQ(xml.GetText(), "");
}

TEST(XML, CDataHoldingItsEndMarkerIsWrittenInSectionsAndReadBackWhole) {
    // Each text sits differently against the end marker: alone, twice, with extra brackets around
    // it, ending in "]]" right before the real marker, or holding an opening marker.
    for (const std::string text : {"]]>", "a]]>b]]>c", "]]]]>>", "x]]", "<![CDATA[y]]>"}) {
        qrXML xml("Root");
        xml.AddText(text, true);
        qrXML parsed;
        ASSERT_TRUE(parsed.Parse(xml.ToString())) << xml.ToString();
        EXPECT_EQ(parsed.GetText(), text);
    }
    // The cut falls inside the marker, after "]]": the first section holds "a]]" and the second
    // ">b", so neither contains a complete "]]>".
    qrXML xml("Root");
    xml.AddText("a]]>b", true);
    EXPECT_EQ(xml.ToString(), "<Root><![CDATA[a]]]]><![CDATA[>b]]></Root>\n");
}

TEST(XML, CopiesAreDeepAndIndependent) {
    qrXML source;
    ASSERT_TRUE(source.Parse("<Root><Item k=\"v\"><Sub/></Item></Root>"));
    source.EnterChild("Item");
    // A copy takes the element under the source's cursor, not the whole document, so its own root
    // is Item.
    qrXML copy(source);
    EXPECT_EQ(copy.GetName(), "Item");
    copy.WriteString("k", "changed");
    EXPECT_EQ(source.ReadString("k", ""), "v");

    qrXML target("Other");
    target.AddChild("Slot");
    target.WriteString("old", "1");
    target.AddChild("Gone");
    target.LeaveChild();
    // The cursor is back on Slot here. Slot itself turns into the Item: its name, its attribute
    // "old" and its child "Gone" are all replaced, while its parent stays.
    ASSERT_TRUE(target.ReplaceWith(source));
    EXPECT_EQ(target.GetName(), "Item");
    EXPECT_FALSE(target.HasAttribute("old"));
    EXPECT_EQ(target.CountChildren("Sub"), 1);
    EXPECT_EQ(target.CountChildren("Gone"), 0);

    target.LeaveChild();
    // The copy is added beside the Item already there, and the cursor moves into it. That is why
    // LeaveChild is needed before counting two of them under Other.
    ASSERT_TRUE(target.InsertCopy(source, true));
    EXPECT_EQ(target.GetName(), "Item");
    target.LeaveChild();
    EXPECT_EQ(target.CountChildren("Item"), 2);
    // The root keeps its name and loses its content. The cursor ends on it, so the AddChild below
    // puts Kept directly under Other.
    EXPECT_TRUE(target.ClearRoot());
    EXPECT_EQ(target.ToString(), "<Other/>\n");

    // Content joins an element that keeps its name and its other attributes.
    target.AddChild("Kept");
    target.WriteString("k", "mine");
    target.WriteString("own", "1");
    ASSERT_TRUE(target.CopyContent(source));
    EXPECT_EQ(target.ToString(), "<Other>\n\t<Kept k=\"v\" own=\"1\">\n\t\t<Sub/>\n\t</Kept>\n</Other>\n");
    EXPECT_FALSE(target.CopyContent(qrXML()));
}

TEST(XML, BadInputLeavesAnEmptyCursor) {
    qrXML xml("Root");
    // A failed parse does not keep the earlier document: "Root" is gone too. From then on readers
    // return their defaults and writers return false, until a later parse succeeds.
    EXPECT_FALSE(xml.Parse("<Root><Open></Root>"));
    EXPECT_FALSE(xml.HasDocument());
    EXPECT_FALSE(xml.GetError().empty());
    EXPECT_EQ(xml.ReadInt("x", 7), 7);
    EXPECT_FALSE(xml.WriteInt("x", 1));
    EXPECT_FALSE(xml.AddChild("A"));
    EXPECT_EQ(xml.ToString(), "");
    EXPECT_EQ(xml.CountChildren(""), 0);
    EXPECT_FALSE(xml.Parse(""));
    EXPECT_TRUE(xml.Parse("<Root/>"));
    EXPECT_FALSE(xml.LoadFile("/no/such/file.xml"));
    EXPECT_FALSE(xml.HasDocument());
}

TEST(XML, ATagOfMoreThanAThousandAttributesIsRefusedBeforeParsing) {
    // Builds a Root tag with count attributes named a0, a1 and so on, after any extra text. With
    // 999 of them and a quoted run of fifty "=" there are 1000 attributes but 1050 signs, so
    // counting bare signs would refuse a tag that is exactly at the limit.
    const auto tag = [](int count, const std::string& extra = "") {
        std::string text = "<Root " + extra;
        for (int i = 0; i < count; ++i)
            text += " a" + std::to_string(i) + "=\"1\"";
        return text + "/>";
    };
    qrXML xml;
    EXPECT_TRUE(xml.Parse(tag(1000)));
    EXPECT_FALSE(xml.Parse(tag(1001)));
    EXPECT_EQ(xml.GetError(), "an element with more than 1000 attributes");
    // Signs inside values, comments and CDATA are not attributes.
    EXPECT_TRUE(xml.Parse(tag(999, "v='" + std::string(50, '=') + "'")));
    EXPECT_TRUE(xml.Parse("<Root><!--" + std::string(5000, '=') + "--><![CDATA[" + std::string(5000, '=') +
                          "]]></Root>"));
    // A hundred thousand of them is refused at once rather than parsed for minutes.
    EXPECT_FALSE(xml.Parse(tag(100000)));
}

TEST(XML, ADocumentOfMoreNodesThanTheBoundIsRefusedBeforeParsing) {
    std::string many = "<Root>";
    // kMaxNodes children and Root itself make one node more than the bound.
    for (std::size_t i = 0; i < qrXML::kMaxNodes; ++i)
        many += "<a/>";
    many += "</Root>";
    qrXML xml;
    EXPECT_FALSE(xml.Parse(many));
    EXPECT_EQ(xml.GetError(), "more than 2000000 nodes");
    EXPECT_FALSE(xml.HasDocument());
    // What lies inside a comment or CDATA (a script's "<") makes no node, nor do closing tags.
    const std::string signs(qrXML::kMaxNodes, '<');
    EXPECT_TRUE(xml.Parse("<?xml version=\"1.0\"?><Root><a></a><!--" + signs + "--><![CDATA[" + signs +
                          "]]></Root>"));
}

// TinyXML-2 builds a node for every comment, run of text, CDATA section and "<!" or "<?" tag as
// for an element: a document of millions of them is refused as one of elements is.
TEST(XML, EveryKindOfNodeCountsTowardsTheBound) {
    struct Case {
        const char* what;
        const char* unit;
        std::size_t nodes; // that one unit makes
        bool beforeRoot;   // declarations are read only there
    };
    const Case cases[] = {
        {"comments", "<!--c-->", 1, false},
        {"other <! tags", "<!x>", 1, false},
        {"declarations", "<?x?>", 1, true},
        {"CDATA sections", "<![CDATA[x]]>", 1, false},
        {"texts between elements", "t<a/>", 2, false},
        {"texts with white space", "\n\tt\n<a/>", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string units;
        // The count starts at 1 for Root, so the loop ends one node past the bound: at 2000000
        // that takes 2000000 units of one node each, or 1000000 units of two.
        for (std::size_t nodes = 1; nodes <= qrXML::kMaxNodes; nodes += c.nodes)
            units += c.unit;
        const std::string text = c.beforeRoot ? units + "<Root/>" : "<Root>" + units + "</Root>";
        qrXML xml;
        EXPECT_FALSE(xml.Parse(text));
        EXPECT_EQ(xml.GetError(), "more than 2000000 nodes");
    }
}

TEST(XML, TextIsParsedWholeAndNestingIsBounded) {
    qrXML xml;
    // The length 15 is given because a plain literal would end at the zero byte. A parser that
    // stopped there would see a complete "<Root/>" and wrongly succeed.
    EXPECT_FALSE(xml.Parse(std::string("<Root/>\0<Tail/>", 15)));
    EXPECT_FALSE(xml.HasDocument());
    std::string deep;
    // Nesting this deep must come back as an error, not exhaust the stack. The fifty levels below
    // show that ordinary nesting is still accepted.
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    EXPECT_FALSE(xml.Parse(deep));
    EXPECT_FALSE(xml.GetError().empty());
    std::string nested;
    for (int i = 0; i < 50; ++i)
        nested += "<a>";
    for (int i = 0; i < 50; ++i)
        nested += "</a>";
    EXPECT_TRUE(xml.Parse(nested));
}

TEST(XML, LongRootNamesAreCreatedWhole) {
    // Long enough to show a name cut short by a fixed-size buffer of 256 characters.
    const std::string name(300, 'N');
    qrXML xml(name);
    EXPECT_EQ(xml.GetName(), name);
}

} // namespace
