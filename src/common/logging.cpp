#include "common/logging.h"

// Debug messages are off unless a logging rule turns them on; info and above are on.
Q_LOGGING_CATEGORY(log_app, "vexlo.app", QtInfoMsg)
Q_LOGGING_CATEGORY(log_settings, "vexlo.settings", QtInfoMsg)
Q_LOGGING_CATEGORY(log_history, "vexlo.history", QtInfoMsg)
Q_LOGGING_CATEGORY(log_analysis, "vexlo.analysis", QtInfoMsg)
Q_LOGGING_CATEGORY(log_cloud, "vexlo.cloud", QtInfoMsg)
Q_LOGGING_CATEGORY(log_platform, "vexlo.platform", QtInfoMsg)
Q_LOGGING_CATEGORY(log_controller, "vexlo.controller", QtInfoMsg)
Q_LOGGING_CATEGORY(log_ui, "vexlo.ui", QtInfoMsg)
