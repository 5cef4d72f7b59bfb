#include "tools/veska-data/src/HeadGuide.h"

#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quolt::veskadata
{
namespace
{

namespace fs = std::filesystem;
using mirova::test::TemporaryDirectory;

std::string run(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        ::pclose(pipe);
    }
    return out;
}

TEST(HeadGuide, IsAOnePagePdfThatExplainsBothLengths)
{
    const TemporaryDirectory dir("veska-guide-test");
    const fs::path path = dir.path() / headGuideFileName;
    const auto bytes = writeHeadGuide(path.string());

    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    EXPECT_EQ(bytes, text.size());
    EXPECT_EQ(text.rfind("%PDF-", 0), 0u);
    EXPECT_NE(text.find("%%EOF", text.size() - 8), std::string::npos);
    EXPECT_FALSE(fs::exists(path.string() + ".partial"));

    // poppler's tools, when present, read it as a real PDF: its text and its page count.
    if (std::system("command -v pdfinfo >/dev/null 2>&1 && command -v pdftotext >/dev/null 2>&1") == 0)
    {
        std::string quoted(1, '\'');
        quoted.append(path.string()).push_back('\'');
        const std::string info = run("pdfinfo " + quoted + " 2>&1");
        EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
        EXPECT_NE(info.find("VESKA - Head Measurement"), std::string::npos) << info;
        const std::string words = run("pdftotext " + quoted + " - 2>&1");
        EXPECT_NE(words.find("Head circumference"), std::string::npos) << words;
        EXPECT_NE(words.find("Intertragus distance"), std::string::npos) << words;
    }
}

}  // namespace
}  // namespace quolt::veskadata
