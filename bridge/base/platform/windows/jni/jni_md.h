/* The platform part of jni.h for Windows x64, as Windows JDKs define it:
   the Windows build compiles against the host JDK's jni.h and this. */
#ifndef VELMORA_WINDOWS_JNI_MD_H
#define VELMORA_WINDOWS_JNI_MD_H

#define JNIEXPORT __declspec(dllexport)
#define JNIIMPORT __declspec(dllimport)
#define JNICALL __stdcall

typedef long jint;
typedef __int64 jlong;
typedef signed char jbyte;

#endif
