/*
 * Builds the text of the header that protocol sources include, from start to end on each call,
 * with no state kept between calls. The fixed lines come first, then a ten-line group for each
 * host function pointer, then one export declaration per block given. Every object the header
 * names is declared extern in each unit except the one that defines SET_FIRST before including it.
 * That unit gets the definitions instead: vNULL with its value, and SetStopGlobal and the host
 * pointers set to NULL.
 */
#include "protocol-library/header_text.h"

namespace nuvor {
namespace {

// The fixed part: types, the stop macro, the value macros, the data pointers
// and the run-time functions. SET_FIRST is defined by the one unit (the
// run-time's) that owns the objects; every other unit sees declarations.
const char* const kFixedLines[] = {
    "#pragma once",
    "enum INT_TYPE{CHSS=1,CHDD=2,AD=3,SPO2=4,DIUREZ=5,TEMP=6};",
    "enum INJ_TYPE{cVV=101,cVM=102};",
    "enum UNIT_TYPE {UnitMG=1001,UnitMl=1002};",
    "typedef int DRUG_TYPE;",
    "",
    "//--",
    "#define CHK_TOTAL_STOP {if(SetStopGlobal&&*SetStopGlobal){return 0;}}",
    "#define vCHSS (*vCHSS_)",
    "#define vCHDD (*vCHDD_)",
    "#define vSAD (*vSAD_)",
    "#define vDAD (*vDAD_)",
    "#define vAD (*vAD_)",
    "#define vSpO2 (*vSpO2_)",
    "#define vTemp (*vTemp_)",
    "#ifndef SET_FIRST",
    "extern ",
    "#endif",
    "float *vCHSS_,*vCHDD_,*vSAD_,*vDAD_,*vSpO2_,*vTemp_,*vAD_;",
    "#ifndef SET_FIRST",
    "extern ",
    "#endif",
    "int vNULL",
    "#ifdef SET_FIRST",
    "=-3242319",
    "#endif",
    ";",
    "//--",
    "#ifndef SET_FIRST",
    "extern ",
    "#endif",
    "int *SetStopGlobal",
    "#ifdef SET_FIRST",
    "=NULL",
    "#endif",
    ";",
    "//--",
    "",
    "double vvod(CString text, double MinValue, double MaxValue);",
    R"(double vybor(CString text, CString s1,double v1, CString s2="",double v2=vNULL,CString s3="",double v3=vNULL,CString s4="",double v4=vNULL,CString s5="",double v5=vNULL,CString s6="",double v6=vNULL,CString s7="",double v7=vNULL,CString s8="",double v8=vNULL,CString s9="",double v9=vNULL,CString s10="",double v10=vNULL,CString s11="",double v11=vNULL);)",
    R"(double muljltivybor(CString text, CString s1,double *v1, CString s2="",double *v2=NULL,CString s3="",double *v3=NULL,CString s4="",double *v4=NULL,CString s5="",double *v5=NULL,CString s6="",double *v6=NULL,CString s7="",double *v7=NULL,CString s8="",double *v8=NULL,CString s9="",double *v9=NULL,CString s10="",double *v10=NULL,CString s11="",double *v11=NULL);)",
    "",
    "int SetInjectionQuick(const char *OutputText,int InusomatNum,DRUG_TYPE DrugType,const char *DrugName,double Value,INJ_TYPE InjectionType,UNIT_TYPE UnitType);",
    "int SetInjection(const char *OutputText,int SetWait,int InusomatNum ,DRUG_TYPE DrugType,const char *DrugName,double Value,UNIT_TYPE UnitType,int T=0 ,double Value2=0,UNIT_TYPE UnitType2=UnitMG,int T2=0 ,double Value3=0,UNIT_TYPE UnitType3=UnitMG,int T3=0 ,double Value4=0,UNIT_TYPE UnitType4=UnitMG,int T4=0 ,double Value5=0,UNIT_TYPE UnitType5=UnitMG,int T5=0);",
    "int SetInjectionVelocity(int InusomatNum,DRUG_TYPE DrugType,const char *DrugName,double Value,UNIT_TYPE UnitType);",
    "int ActivateBlock(int (*obrabotka)(),int CallPreiodSec,const char *sName,int DtFirstWait);",
    "int SetInjectionStop(int InusomatNum);",
    "int FSleep(int Interval);",
    "int SetInterval(INT_TYPE type,int Interval);",
    "int SetDiurez(int Interval);",
    "int CallDoctor(const char *str=NULL,int WaitTime=-1);",
    "int Output(const char *str);",
    "int SleepBeforeOK(const char *str=NULL,int dt=-1);",
    "int StopBlock(void);",
    "int TotalStop(void);",
    "int WaitThreadsEnd();",
    R"(inline CString ToString(double v){CString s;s.Format("%lg",v);return s;})",
};

// The host's function pointers (and the value-needed flags), each declared
// in a group of ten lines.
const char* const kHostPointers[] = {
    "void (*AddShowStr)(const char *str)",
    "int (*FSetInjectionQuick)(const char *OutputText,int InusomatNum,DRUG_TYPE DrugType,const char *DrugName,double Value,INJ_TYPE InjectionType,UNIT_TYPE UnitType)",
    "int (*FSetInjection)(const char *OutputText,int SetWait,int InusomatNum,DRUG_TYPE DrugType,const char *DrugName,double Value,UNIT_TYPE UnitType,int T ,double Value2,UNIT_TYPE UnitType2,int t2 ,double Value3,UNIT_TYPE UnitType3,int t3 ,double Value4,UNIT_TYPE UnitType4,int t4 ,double Value5,UNIT_TYPE UnitType5,int t5)",
    "int (*FSetInjectionStop)(int InusomatNum)",
    "int (*FSetInjectionVelocity)(int InusomatNum,DRUG_TYPE DrugType,const char *DrugName,double Value,UNIT_TYPE UnitType)",
    "int *SetNeedHandsValues",
    "double (*InputValue)(const char *str, double MinValue, double MaxValue)",
    "double (*FSelect)(const char* text, const char* s1,double v1, const char* s2,double v2,const char* s3,double v3,const char* s4,double v4,const char* s5,double v5,const char* s6,double v6,const char* s7,double v7,const char* s8,double v8,const char* s9,double v9,const char* s10,double v10,const char* s11,double v11)",
    "double (*FMultiSelect)(const char* text, const char* s1,double *v1, const char* s2,double *v2,const char* s3,double *v3,const char* s4,double *v4,const char* s5,double *v5,const char* s6,double *v6,const char* s7,double *v7,const char* s8,double *v8,const char* s9,double *v9,const char* s10,double *v10,const char* s11,double *v11)",
    "int (*FDoctorCall)(int nSeconds,const char *text,const char *header)",
    "int (*TimeCountStart)()",
    "int (*TimeCountSec)()",
    "int (*TimeCountMin)()",
    "int (*TimeCountH)()",
    "int (*TimeCountTotalSec)()",
    "int (*FGetRealTime)(int)",
};

// Each piece goes on a line of its own because the pieces include preprocessor directives, which
// must start a line. A declaration split over several lines, such as "extern " on one line and the
// pointer on the next, still reads as one declaration after preprocessing, since the line breaks
// between its pieces are only whitespace.
void AddLine(std::string& text, const std::string& line) {
    text += line;
    text += '\n';
}

}  // namespace

// With no blocks the text still holds every fixed line, the 16 pointer groups (160 lines) and the
// closing "//--" and empty line; only the export declarations at the end are left out.
std::string TranslateQHeaderText(const std::vector<HeaderBlock>& blocks) {
    std::string text;
    for (const char* line : kFixedLines) AddLine(text, line);
    // One group for AddShowStr without SET_FIRST reads as "extern void (*AddShowStr)(const char
    // *str) ;", and with SET_FIRST as "void (*AddShowStr)(const char *str) =NULL;", so exactly one
    // unit defines each pointer.
    for (const char* declaration : kHostPointers) {
        // The "//--" separator and the extern prefix come first, so the prefix applies only in
        // units that do not define SET_FIRST.
        for (const char* line : {"//--", "#ifndef SET_FIRST", "extern ", "#endif"}) AddLine(text, line);
        AddLine(text, declaration);
        // The terminator differs by branch: the defining unit gets "=NULL;", and every other unit
        // gets just ";". Both branches end the declaration, so the group is always complete
        // whichever way the condition goes.
        for (const char* line : {"#ifdef SET_FIRST", "=NULL;", "#else", ";", "#endif"}) AddLine(text, line);
    }
    AddLine(text, "//--");
    AddLine(text, "");
    // A block with export_name "kontroljl_spo2" and name "контроль_спо2" yields: extern "C" int
    // PASCAL EXPORT kontroljl_spo2(); // блок контроль_спо2. This lets code such as the entry
    // block's ActivateBlock call name a block function that is defined further down the same unit.
    for (const HeaderBlock& block : blocks)
        AddLine(text, "extern \"C\" int PASCAL EXPORT " + block.export_name + "(); // блок " + block.name);
    // The returned text ends with a newline after its last line, since AddLine appends one to
    // every piece.
    return text;
}

}  // namespace nuvor
