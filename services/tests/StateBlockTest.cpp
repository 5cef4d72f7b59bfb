#include "services/StateBlock.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace quolt::mirova;

namespace {

juce::MemoryBlock rawBlock(juce::uint32 magic, int length, const std::string& text, bool zero = true)
{
    juce::MemoryOutputStream out;
    out.writeInt(static_cast<int>(magic));
    out.writeInt(length);
    out.write(text.data(), text.size());
    if (zero) {
        out.writeByte(0);
    }
    return out.getMemoryBlock();
}

} // namespace

TEST(StateBlockTest, LayoutOfAWrittenBlock)
{
    auto root = juce::parseXML("<PARAMETERS><PARAM id=\"master_gain\" value=\"-6.0\"/>\n<PARAM id=\"yaw\" value=\"30\"/></PARAMETERS>");
    StateBlock::setOscPort(*root, 7001);
    juce::MemoryBlock block;
    StateBlock::write(*root, block);

    const auto* bytes = static_cast<const char*>(block.getData());
    ASSERT_GT(block.getSize(), 9u);
    EXPECT_EQ(std::memcmp(bytes, "VC2!", 4), 0);
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes + 4), block.getSize() - 9);
    EXPECT_EQ(bytes[block.getSize() - 1], 0);
    const std::string text(bytes + 8, block.getSize() - 9);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_NE(text.find("<UserData oscPort=\"7001\"/>"), std::string::npos);

    const auto back = StateBlock::read(block.getData(), static_cast<int>(block.getSize()));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isEquivalentTo(root.get(), false));
    EXPECT_EQ(StateBlock::readOscPort(*back), 7001u);
}

TEST(StateBlockTest, AnExistingUserDataIsReusedWhateverItsCase)
{
    auto root = juce::parseXML("<PARAMETERS><userdata oscPort=\"1\" other=\"x\"/></PARAMETERS>");
    StateBlock::setOscPort(*root, 9000);
    EXPECT_EQ(root->getNumChildElements(), 1);
    EXPECT_EQ(root->getChildElement(0)->getStringAttribute("oscPort"), "9000");
}

TEST(StateBlockTest, BlocksThatAreNotStateChangeNothing)
{
    const std::string xml = "<PARAMETERS/>";
    struct Case {
        const char* name;
        juce::MemoryBlock block;
    };
    Case cases[] = {
        {"empty", juce::MemoryBlock()},
        {"eight bytes", rawBlock(StateBlock::magic, 0, "")},
        {"foreign magic", rawBlock(0x12345678, static_cast<int>(xml.size()), xml)},
        {"zero length", rawBlock(StateBlock::magic, 0, xml)},
        {"negative length", rawBlock(StateBlock::magic, -5, xml)},
        {"not xml", rawBlock(StateBlock::magic, 10, "garbage!!!")},
        {"invalid utf-8", rawBlock(StateBlock::magic, 6, "<a\xff\xfe/>")},
        {"zero at start", rawBlock(StateBlock::magic, 5, std::string("\0<a/>", 5))},
        // JUCE's parser never returns from text after an instruction inside an element.
        {"text after an inner instruction", rawBlock(StateBlock::magic, 14, "<a><?x?>%</a>")},
    };
    for (auto& c : cases) {
        EXPECT_EQ(StateBlock::read(c.block.getData(), static_cast<int>(c.block.getSize())), nullptr) << c.name;
    }
    EXPECT_EQ(StateBlock::read(nullptr, 100), nullptr);
}

TEST(StateBlockTest, LengthBeyondTheDataReadsWhatIsPresent)
{
    const auto block = rawBlock(StateBlock::magic, 100000, "<PARAMETERS a=\"1\"/>", false);
    const auto xml = StateBlock::read(block.getData(), static_cast<int>(block.getSize()));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getStringAttribute("a"), "1");
    const auto early = rawBlock(StateBlock::magic, 40, std::string("<b/>\0<c/>", 9));
    EXPECT_EQ(StateBlock::read(early.getData(), static_cast<int>(early.getSize()))->getTagName(), "b");
}

TEST(StateBlockTest, PortIsReadLikeAtoi)
{
    struct Case {
        const char* xml;
        std::optional<unsigned long> port;
    };
    const Case cases[] = {
        {"<R><UserData oscPort=\"8000abc\"/></R>", 8000ul},
        {"<R><UserData oscPort=\"  42\"/></R>", 42ul},
        {"<R><UserData oscPort=\"+7\"/></R>", 7ul},
        {"<R><UserData oscPort=\"abc\"/></R>", 0ul},
        {"<R><UserData/></R>", 0ul},
        {"<R><UserData OSCPORT=\"5\"/></R>", 0ul},
        {"<R><USERDATA oscPort=\"9000\"/></R>", 9000ul},
        {"<R><UserData oscPort=\"99999999999999999999\"/></R>", 2147483647ul},
        {"<R/>", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto xml = juce::parseXML(c.xml);
        EXPECT_EQ(StateBlock::readOscPort(*xml), c.port) << c.xml;
    }
}
