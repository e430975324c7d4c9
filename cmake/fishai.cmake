# The fish behaviour tool: its text form is the library mf_fishai_text (tools/fishai/lib), which
# the program mffishai, the tests and the fuzz target link; the game itself does not need it.
file(GLOB_RECURSE MF_FISHAI_TEXT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/fishai/lib/*.cpp)
add_library(mf_fishai_text STATIC ${MF_FISHAI_TEXT_SOURCES})
target_include_directories(mf_fishai_text PUBLIC ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(mf_fishai_text PUBLIC mf_game)

function(mf_fishai_link)
    if(TARGET mffishai)
        set_property(TARGET mffishai PROPERTY SOURCES ${CMAKE_SOURCE_DIR}/tools/fishai/main.cpp)
        target_link_libraries(mffishai PRIVATE mf_fishai_text)
    endif()
    foreach(target mf_tests fuzz_fishai)
        if(TARGET ${target})
            target_link_libraries(${target} PRIVATE mf_fishai_text)
        endif()
    endforeach()
endfunction()
cmake_language(DEFER CALL mf_fishai_link)
