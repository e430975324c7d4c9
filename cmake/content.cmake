# The content generator: its generators are the library mf_content (tools/content/lib), which
# both the program mfcontent and the tests link. The tools loop builds mfcontent from every .cpp
# under tools/content; once it has run, mfcontent keeps only main.cpp and takes the rest from the
# library, so nothing is compiled or defined twice.
file(GLOB_RECURSE MF_CONTENT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/content/lib/*.cpp)
add_library(mf_content STATIC ${MF_CONTENT_SOURCES})
target_include_directories(mf_content PUBLIC ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(mf_content PUBLIC mf_game)

function(mf_content_link)
    if(TARGET mfcontent)
        set_property(TARGET mfcontent PROPERTY SOURCES ${CMAKE_SOURCE_DIR}/tools/content/main.cpp)
        target_link_libraries(mfcontent PRIVATE mf_content)
    endif()
    if(TARGET mf_tests)
        target_link_libraries(mf_tests PRIVATE mf_content)
    endif()
endfunction()
cmake_language(DEFER CALL mf_content_link)
