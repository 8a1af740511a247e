# PostgreSQL for the servers: connections, pool, transactions, migrations, health (libpq).
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)
add_library(somersault_pg STATIC
  ${CMAKE_CURRENT_LIST_DIR}/db_target.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pg_connection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pg_health.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pg_migrations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pg_pool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pg_rate_limiter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pg_result.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pg_transaction.cpp)
target_include_directories(somersault_pg PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(somersault_pg PRIVATE ${SS_WARNINGS})
target_link_libraries(somersault_pg PUBLIC PkgConfig::LIBPQ Threads::Threads)
