#include "ImageProcess/writelog.h"

#include <log4cxx/logmanager.h>
#include <log4cxx/patternlayout.h>
#include <log4cxx/rolling/rollingfileappender.h>

CWriteLog& CWriteLog::Get() {
    // Never destroyed: log4cxx 1.0 frees a rolling appender's policy with a mismatched delete, so the
    // appender this log made is kept alive to the end of the process instead.
    static CWriteLog* const instance = new CWriteLog;
    return *instance;
}

void CWriteLog::InitLog(const char* path, int32_t enable) {
    if (state_.load() != 0 || path == nullptr || enable == 0) return;
    // The logger is complete before the state says "on", so a writer never sees a half-made log.
    logger_ = log4cxx::Logger::getLogger(path);
    Init(path);
    state_.store(enable);
}

void CWriteLog::Init(const std::string& path) {
    using namespace log4cxx;
    auto layout = std::make_shared<PatternLayout>(LOG4CXX_STR("%d - %m%n"));
    auto appender = std::make_shared<rolling::RollingFileAppender>();
    appender->setLayout(layout);
    appender->setFile(path);
    appender->setMaxBackupIndex(3);
    appender->setAppend(true);
    appender->setMaxFileSize(LOG4CXX_STR("10MB"));
    appender->setOption(LOG4CXX_STR("ENCODING"), LOG4CXX_STR("UTF-8"));
    appender->setOption(LOG4CXX_STR("IMMEDIATEFLUSH"), LOG4CXX_STR("true"));
    helpers::Pool pool;
    appender->activateOptions(pool);
    logger_->addAppender(appender);
    appender_ = appender;
}

void CWriteLog::write(const std::string& text) {
    if (state_.load() == 0 || shutDown_.load() || !logger_) return;
    const std::string message = text + "\r";
    if (logger_->isInfoEnabled()) LOG4CXX_INFO(logger_, message);
}

void CWriteLog::WriteLog(const char* text) { write(text != nullptr ? text : ""); }

void CWriteLog::WriteErrorLog(const std::string& text) { write(text); }

void CWriteLog::UnInit() {
    if (shutDown_.exchange(true)) return;
    log4cxx::LogManager::shutdown();
}

void InitLogNew(const char* path, int32_t enable) { CWriteLog::Get().InitLog(path, enable); }
void WriteLogNew(const char* text) { CWriteLog::Get().WriteLog(text); }
void WriteErrorLogNew(const std::string& text) { CWriteLog::Get().WriteErrorLog(text); }
void UnInitLogNew() { CWriteLog::Get().UnInit(); }
