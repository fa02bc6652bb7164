add_executable(lumo_bench_report ${CMAKE_CURRENT_LIST_DIR}/ReportBench.cpp)
target_link_libraries(lumo_bench_report PRIVATE lumo_report lumo_loggen)
target_compile_definitions(lumo_bench_report PRIVATE LUMO_APP_DIR="${LUMO_APP_DIR}")
lumo_sjis_target(lumo_bench_report)
