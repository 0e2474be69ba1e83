#version 150
#ifdef GL_ES
precision highp float;
#endif

uniform vec3 iResolution;               // output size in pixels (width, height, 0)
uniform float iDuration;                // total effect time in seconds
uniform float iTime;                    // current effect time in seconds
uniform float iTimeDelta;
uniform int iFrame;
uniform float iChannelTime[9];
uniform vec3 iChannelResolution[9];     // size of each input in pixels
uniform vec4 iMouse;
uniform sampler2D iChannel[9];          // input n on texture unit n
uniform vec4 iDate;
uniform float iSampleRate;
uniform float strength;

out vec4 fragColor;

#define iProgress clamp(iTime / iDuration, 0.0, 1.0)
#define iAspect (iResolution.x / iResolution.y)
#define PI 3.141592653589793

