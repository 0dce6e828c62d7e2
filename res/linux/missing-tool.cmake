# Fails a test whose tool is not installed.
message(FATAL_ERROR "${TOOL} not found: install the package ${PACKAGE} (tools/setup does)")
