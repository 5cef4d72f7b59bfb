#include "tools/veska-render/Options.h"

#include <iostream>

int main(int argc, char** argv)
{
    using namespace quolt::mirova::offline;
    try {
        const RenderOptions options = parseOptions(argc, argv);
        if (options.help) {
            std::cout << usageText();
            return 0;
        }
    } catch (const UsageException& e) {
        std::cerr << "veska-render: " << e.what() << "\n(see veska-render --help)\n";
        return 2;
    }
    return 0;
}
