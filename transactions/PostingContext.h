#pragma once
#include "shell/FlagScope.h"
#include "transactions/PostingState.h"

#include <functional>

class Dataset;
class RecordSet;
class Tdm;
struct ModuleHooks;

// What the register screen does when the posting rules ask (the register installs them; an empty
// slot is skipped).
struct RegisterHooks
{
    // Scroll handling on a row with a key: the register's status line.
    std::function<void(RecordSet&)> updateStatusLine;
    // A re-read left the dataset empty: the grid goes into editing so a first row can be typed.
    std::function<void(RecordSet&)> startEditingWhenEmpty;
    // A re-read asked for it: the register rebuilds its columns and footers.
    std::function<void(RecordSet&)> rebuildColumnsAndFooters;
    // After every re-read: the register's row count.
    std::function<void(RecordSet&)> updateRowCount;
    // The statement import's running balance changed (its footers follow).
    std::function<void(double balance)> importBalanceChanged;
};

// Shared by the parts of the posting rules: the data module, the rules' state and the register's
// hooks.
struct PostingContext
{
    explicit PostingContext(Tdm& owner) : module(owner) {}

    Tdm& module;
    PostingState state;
    RegisterHooks registerHooks;

    ModuleHooks& hooks() const;
};

