// Water ripple: a drifting caustic pattern displaces the lookup and brightens the picture where its
// slopes are steep.
const float kSpeed = 0.2;
const float kSpeedX = 0.3;
const float kSpeedY = 0.3;
const float kFrequency = 6.0;
const float kIntensity = 2.4;
const int kSteps = 8;
const float kAngle = 7.0;
const float kEmboss = 0.5;
const float kDelta = 60.0;
const float kBrighten = 700.0;
const float kCutOff = 0.012;
const float kReflection = 200000.0;

float caustic(vec2 coord, float time) {
    float sum = 0.0;
    for (int i = 0; i < kSteps; ++i) {
        float theta = 2.0 * PI / kAngle * float(i);
        vec2 c = coord;
        c.x += cos(theta) * time * kSpeed + time * kSpeedX;
        c.y -= sin(theta) * time * kSpeed - time * kSpeedY;
        sum += cos((c.x * cos(theta) - c.y * sin(theta)) * kFrequency) * kIntensity;
    }
    return cos(sum);
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
    float time = iTime * 1.3;
    vec2 p = fragCoord / iResolution.xy;
    float here = caustic(p, time);
    float dx = kEmboss * (here - caustic(p + vec2(iResolution.x / kDelta, 0.0), time)) / kDelta;
    float dy = kEmboss * (here - caustic(p + vec2(0.0, iResolution.y / kDelta), time)) / kDelta;
    float brighten = 1.0 + kBrighten * dx * dy;
    float ddx = dx - kCutOff;
    float ddy = dy - kCutOff;
    if (ddx > 0.0 && ddy > 0.0) brighten = pow(brighten, ddx * ddy * kReflection);
    fragColor = texture(iChannel[0], p + 2.0 * vec2(dx, dy)) * brighten;
}

#if defined(ZQ_SAME_SIZE)
ZQ_MAIN_ROWS_BY_MAIN_IMAGE
#endif
