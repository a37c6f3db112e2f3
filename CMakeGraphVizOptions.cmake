# Options of `cmake --graphviz` (scripts/check_library_graph.sh): one graph of our targets, without the
# per-target files or system libraries.
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS "^GTest::" "^benchmark::" "^PkgConfig::" "^Threads::")
