// CWriteLog: the effects engine's own file log on log4cxx (a rolling file appender, "%d - %m%n", 10MB a
// file, 3 backups, UTF-8, flushed after every line). It is off until InitLogNew enables it; while off every
// write does nothing. One instance per process, made on first use and kept to the end of the process.
// Any thread may log; a host enables the log at start-up, before the engine's threads log.
#pragma once

#include <log4cxx/logger.h>

#include <atomic>
#include <cstdint>
#include <string>

class CWriteLog {
public:
    static CWriteLog& Get();

    // Turns the log on at `path` when `enable` is non-zero; a log already on stays as it is.
    void InitLog(const char* path, int32_t enable);
    void WriteLog(const char* text);
    void WriteErrorLog(const std::string& text);
    // Shuts log4cxx down (all appenders closed); later writes reach nothing.
    void UnInit();

private:
    CWriteLog() = default;
    void Init(const std::string& path);
    void write(const std::string& text);

    log4cxx::LoggerPtr logger_;
    log4cxx::AppenderPtr appender_;
    std::atomic<int32_t> state_{0};  // 0 off; otherwise on
    std::atomic<bool> shutDown_{false};
};

// The plain functions every part of the engine logs through.
void InitLogNew(const char* path, int32_t enable);
void WriteLogNew(const char* text);
void WriteErrorLogNew(const std::string& text);
void UnInitLogNew();
