#pragma once
#include "transactions/register/RegisterRequest.h"
#include "transactions/register/ui/TransactionsFrame.h"

#include <QCoreApplication>
#include <memory>

// The register section shown offscreen and activated as the main window does, and closed again.
inline std::unique_ptr<TTransactionsFrame> openRegisterFrame()
{
    auto frame = std::make_unique<TTransactionsFrame>();
    frame->resize(1400, 700);
    frame->show();
    frame->activate();
    QCoreApplication::processEvents();
    return frame;
}

inline void closeRegisterFrame(std::unique_ptr<TTransactionsFrame>& frame)
{
    if (frame) {
        frame->deactivate();
        frame.reset();
    }
    RegisterRequest::instance().clear();
}
