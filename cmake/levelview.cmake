# The level viewer: its headless host is the library mf_levelview (tools/levelview/lib), which
# the program mflevelview and the level benchmark link.
mf_tool_library(levelview mf_levelview bench_level)
