add_executable(lumo_bench_download ${CMAKE_CURRENT_LIST_DIR}/DownloadBench.cpp)
target_link_libraries(lumo_bench_download PRIVATE lumo_download lumo_loggen)
target_compile_definitions(lumo_bench_download PRIVATE LUMO_APP_DIR="${LUMO_APP_DIR}")
lumo_sjis_target(lumo_bench_download)
