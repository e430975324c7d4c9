# The fish behaviour tool: its text form is the library mf_fishai_text (tools/fishai/lib), which
# the program mffishai, the tests and the fuzz target link; the game itself does not need it.
mf_tool_library(fishai mf_fishai_text mf_tests fuzz_fishai)
