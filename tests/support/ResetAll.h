// One reset for every test: each module with state back to its start values,
// and the logic layers joined as the start-up joins them (Wiring::connectLogic).
// Fixtures call it in SetUp (and TearDown where they leave state behind);
// fakes of the views are registered with a ScopedView (core/Views.h).
#pragma once

void resetAll();
