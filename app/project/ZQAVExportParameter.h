// ZQAVExportParameter — one export request as the export dialog leaves it for the export progress
// dialog: file name (no extension), destination folder, container ("MP4", "MOV" or "M4A"), size text
// ("1280x720") and device preset ("iPhone", "iPad" or "Android"). Every field is a null QString until set
// and keeps its value from one export to the next: an export sets only what its dialog chose. The one
// record of the process is ZQAVExportTools::tools().parameter(). Main thread only.
#pragma once

#include <QString>

class ZQAVExportParameter {
  public:
    const QString& fileName() const { return fileName_; }
    void setFileName(const QString& value) { fileName_ = value; }
    const QString& outputPath() const { return outputPath_; }
    void setOutputPath(const QString& value) { outputPath_ = value; }
    const QString& format() const { return format_; }
    void setFormat(const QString& value) { format_ = value; }
    const QString& solution() const { return solution_; }
    void setSolution(const QString& value) { solution_ = value; }
    const QString& formatDevice() const { return formatDevice_; }
    void setFormatDevice(const QString& value) { formatDevice_ = value; }

  private:
    QString fileName_;
    QString outputPath_;
    QString format_;
    QString solution_;
    QString formatDevice_;
};
