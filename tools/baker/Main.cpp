/*
 * Hands the two folders from the command line to Bake, through RunTool.
 */
#include "tools/baker/Baker.h"
#include "tools/common/Tool.h"

int main(int argc, char** argv)
{
    return tools::RunTool(argc, argv, 2, "ASSETS-FOLDER OUTPUT-FOLDER",
                          [](const auto& args) { tools::Bake(args[0], args[1]); });
}
