# The driver that runs the native engine over generated cases, for comparing two trees
# of the project (tools/compare_trees.py), and its smoke test. Included by the top-level
# CMakeLists.txt; tools/compare_trees.py copies this file and the driver into an older
# tree that lacks them, so it names only targets every tree has.
if(WIN32)
  return()
endif()
add_executable(compare_driver ${CMAKE_CURRENT_LIST_DIR}/compare_driver.cpp)
target_link_libraries(compare_driver PRIVATE lsp_decode lsp_settings lsp_translate
                                             lsp_subject_window_fake)
target_include_directories(compare_driver PRIVATE ${PROJECT_SOURCE_DIR})
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/compare_smoke.py)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME compare_driver_smoke
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/compare_smoke.py
                   --driver $<TARGET_FILE:compare_driver>
                   --cases ${PROJECT_SOURCE_DIR}/tools/compare_cases.py
                   --work ${CMAKE_BINARY_DIR}/compare_smoke)
  set_tests_properties(compare_driver_smoke PROPERTIES TIMEOUT 60)
endif()
