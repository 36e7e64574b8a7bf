# The workgroup hub: the format of its tables (a library of its own, which the
# Notifier reads them by) and the hub server with its program qorhubserver.
add_library(folvexhubformat SHARED HubFormat.cpp)
target_link_libraries(folvexhubformat PUBLIC qorxbase qorsys qorrt)

add_library(folvexhub STATIC HubDrop.cpp HubLog.cpp HubOutcome.cpp HubOutput.cpp HubPaths.cpp HubQueue.cpp HubServer.cpp HubSetup.cpp)
target_link_libraries(folvexhub PUBLIC folvexhubformat folvexcapture qorxbase qorsys qorrt)

add_executable(qorhubserver HubServerMain.cpp)
target_link_libraries(qorhubserver PRIVATE folvexhub)

if(QOR_TESTS)
  qor_add_test(NAME folvex_hubdrop_tests SOURCES tests/HubDropTest.cpp LIBS folvexhub)
  qor_add_test(NAME folvex_hublog_tests SOURCES tests/HubLogTest.cpp LIBS folvexhub)
  qor_add_test(NAME folvex_hubqueue_run_tests SOURCES tests/HubQueueRunTest.cpp LIBS folvexhub)
  set_tests_properties(folvex_hubqueue_run_tests PROPERTIES TIMEOUT 1200)
  # Checks the written tables through the Notifier, created by program identifier
  # as its clients do (no link to it: the platform depends on no component).
  qor_add_test(NAME folvex_hubserver_tests SOURCES tests/HubServerTest.cpp LIBS folvexhub folvex_pdfcheck qorimaging)
  qor_add_test(NAME folvex_hubserver_hostile_tests SOURCES tests/HubServerHostileTest.cpp LIBS folvexhub qorimaging)
  qor_add_test(NAME folvex_hubserver_recovery_tests SOURCES tests/HubServerRecoveryTest.cpp LIBS folvexhub)
  set_tests_properties(folvex_hubserver_recovery_tests PROPERTIES TIMEOUT 900)
  qor_add_test(NAME folvex_hubserver_outcome_tests SOURCES tests/HubServerOutcomeTest.cpp LIBS folvexhub)
  qor_add_test(NAME folvex_hubqueue_longrun_tests SOURCES tests/HubQueueLongRunTest.cpp LIBS folvexhub)
  set_tests_properties(folvex_hubqueue_longrun_tests PROPERTIES TIMEOUT 900)
  qor_add_test(NAME folvex_hubserver_busy_tests SOURCES tests/HubServerBusyTest.cpp LIBS folvexhub)
  set_tests_properties(folvex_hubserver_busy_tests PROPERTIES TIMEOUT 900)
  qor_add_test(NAME folvex_hubserver_watch_tests SOURCES tests/HubServerWatchTest.cpp LIBS folvexhub)
  qor_add_test(NAME folvex_hubserver_memory_tests SOURCES tests/HubServerMemoryTest.cpp LIBS folvexhub)
  qor_add_test(NAME folvex_hubserver_program_tests SOURCES tests/HubServerProgramTest.cpp LIBS folvexhub)
  target_compile_definitions(folvex_hubserver_program_tests PRIVATE QORHUBSERVER_PATH="$<TARGET_FILE:qorhubserver>")
  add_dependencies(folvex_hubserver_program_tests qorhubserver)
endif()

if(QOR_BENCHMARKS)
  find_package(benchmark REQUIRED)
  add_executable(hub_backlog_bench bench/BacklogBench.cpp)
  target_link_libraries(hub_backlog_bench PRIVATE folvexhub qorsys benchmark::benchmark)
endif()
