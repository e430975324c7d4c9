# The content generator: its generators are the library mf_content (tools/content/lib), which
# both the program mfcontent and the tests link.
mf_tool_library(content mf_content mf_tests)
