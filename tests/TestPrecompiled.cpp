// The one source of the suites' shared precompiled headers: it holds no code of its own.
