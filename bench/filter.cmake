add_executable(lumo_bench_filter ${CMAKE_CURRENT_LIST_DIR}/FilterBench.cpp)
target_link_libraries(lumo_bench_filter PRIVATE lumo_filter lumo_loggen)
target_compile_definitions(lumo_bench_filter PRIVATE LUMO_APP_DIR="${LUMO_APP_DIR}")
lumo_sjis_target(lumo_bench_filter)
