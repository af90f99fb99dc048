// The precompiled test header's own translation unit: the test programs reuse
// what it precompiles (tests/support/TestPch.h).
