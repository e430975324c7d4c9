# Until the resource bundle's implementation exists, the display code links against a minimal
# in-memory bundle (strings and bitmaps added by hand), so its tests can run.
if(NOT EXISTS ${CMAKE_SOURCE_DIR}/src/platform/Resources.cpp)
    target_sources(mf_platform PRIVATE ${CMAKE_SOURCE_DIR}/cmake/display_resources_fallback.cpp)
endif()
