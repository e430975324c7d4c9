# The resource bundle: the resource compiler (mfrc, a build-host program) turns the authored text
# under res/ into the bundle and a generated source file holding its bytes, which is compiled
# into mf_platform, so the program finds its resources whatever its working folder.

add_executable(mfrc
    ${CMAKE_SOURCE_DIR}/res/compiler/mfrc.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/res/Resources.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/res/Source.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/fs/WholeFile.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/Log.cpp)
target_include_directories(mfrc PRIVATE ${CMAKE_SOURCE_DIR}/src)
set_target_properties(mfrc PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

file(GLOB_RECURSE MF_RES_INPUTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/res/*.txt)
set(MF_RES_BUNDLE ${CMAKE_BINARY_DIR}/resources.mfrb)
set(MF_RES_CPP ${CMAKE_BINARY_DIR}/generated/EmbeddedBundle.cpp)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)

add_custom_command(
    OUTPUT ${MF_RES_CPP} ${MF_RES_BUNDLE}
    COMMAND mfrc --bundle ${MF_RES_BUNDLE} --cpp ${MF_RES_CPP} ${CMAKE_SOURCE_DIR}/res
    DEPENDS mfrc ${MF_RES_INPUTS}
    COMMENT "Compiling the resources in res/"
    VERBATIM)
add_custom_target(mf_resources DEPENDS ${MF_RES_CPP} ${MF_RES_BUNDLE})

target_sources(mf_platform PRIVATE ${MF_RES_CPP})
add_dependencies(mf_platform mf_resources)
