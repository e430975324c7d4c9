# The soak's pilot: how it sees and aims at the target fish is the library mf_soak_pilot
# (tools/soak/lib), which the program mfsoak and the dive replay test link.
mf_tool_library(soak mf_soak_pilot mf_tests)
